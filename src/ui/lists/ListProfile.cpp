/*
 * Builds the fixed table of the eight list-window profiles once and finds a profile by its window
 * class name. makeProfiles gives the four searches their criteria, laid out by criteria(), and
 * gives the four lists of marked records a flag field and no criteria, which is how isSearch tells
 * the two kinds apart. listProfiles keeps the table in a function-local static, so the pointers
 * that listProfile returns stay valid for the rest of the program. Each profile's hand-overs name
 * the card windows that a double-click on a line feeds.
 */
#include "ui/lists/ListProfile.h"

#include "core/lists/Lists.h"
#include "core/printing/ListReports.h"

namespace tallivo {
namespace {

// The criteria of a search window: the core's fields in their order, with their labels, in two columns;
// the contact searches give their last two a row of their own.
std::vector<CriterionSpec> criteria(ArchiveKind kind, std::initializer_list<const char*> labels) {
    // The i-th label goes with the i-th core search field; at() throws if there are more labels
    // than fields. For non-contact kinds, i=0 gives row 0 column 0, i=1 row 0 column 1, and so on
    // up to i=9 at row 4 column 1. For contacts, i=8 gives row 4 column -1 and i=9 gives row 5
    // column -1.
    const QStringList& fields = lists::searchFields(kind);
    const bool contacts = kind == ArchiveKind::Clienti || kind == ArchiveKind::Fornitori;
    std::vector<CriterionSpec> specs;
    int i = 0;
    for (const char* label : labels) {
        // Only the contact searches, and only from the ninth label on, get a full-width row.
        const bool ownRow = contacts && i >= 8;
        // The control name is "txt" plus the field; buildCriteriaPanel strips those three
        // characters with mid(3) to name the label.
        specs.push_back({QString::fromUtf8(label), QStringLiteral("txt") + fields.at(i), fields.at(i),
                         ownRow ? i - 4 : i / 2, ownRow ? -1 : i % 2});
        ++i;
    }
    return specs;
}

std::vector<ListProfile> makeProfiles() {
    // Reads each literal as UTF-8, so accented labels such as "Città" keep their characters.
    const auto K = [](const char* s) { return QString::fromUtf8(s); };
    std::vector<ListProfile> p;
    // Clienti search: sorted, closing column "Note". Tag "clienti" sends the whole record to
    // TfrmClienti; tag "registro" sends only the party's name (field "Cliente") and codice fiscale
    // into TfrmRegistro.
    p.push_back({K("TfrmTrovaClienti"),
                 K(" Trova clienti in archivio"),
                 ArchiveKind::Clienti,
                 K("Note"),
                 true,
                 {},
                 criteria(ArchiveKind::Clienti, {"Cognome e nome o ragione sociale:", "Comune di residenza:",
                                                 "Partita IVA:", "Codice fiscale:", "Tipo e numero documento:",
                                                 "Ente di rilascio:", "Prodotti o servizi abitualmente richiesti:",
                                                 "Tessera n.", "Questioni in sospeso:", "Note:"}),
                 listPrintTitle(ArchiveKind::Clienti, ListKind::Search),
                 {{K("clienti"), K("TfrmClienti")}, {K("registro"), K("TfrmRegistro"), true, K("Cliente")}}});
    p.push_back(
        {K("TfrmTrovaFornitori"),
         K(" Trova fornitori in archivio"),
         ArchiveKind::Fornitori,
         K("Note"),
         true,
         {},
         criteria(ArchiveKind::Fornitori, {"Denominazione Ditta:", "Titolare o responsabile:", "Partita IVA:",
                                           "Codice fiscale:", "Via / Piazza e numero civico:", "Città:",
                                           "Articoli forniti:", "Offerte e sconti:", "Questioni in sospeso:", "Note:"}),
         listPrintTitle(ArchiveKind::Fornitori, ListKind::Search),
         {{K("fornitori"), K("TfrmFornitori")}, {K("regpagamenti"), K("TfrmRegPagamenti"), true, K("Ditta")}}});
    // The two operation searches share nine labels and differ only in the party label at index 8.
    // They are not contact kinds, so all ten criteria sit in two columns.
    const auto operationCriteria = [](ArchiveKind kind, const char* partyLabel) {
        return criteria(kind, {"Documento n.", "Data emissione (gg/mm/aaaa):", "Data operazione (gg/mm/aaaa):",
                               "Codice prodotto / servizio:", "Tipologia:", "Prodotto o servizio fornito:", "Dettagli:",
                               "Totale dovuto: €", partyLabel, "Note:"});
    };
    // The operation searches are unsorted, have no closing column and have a single tagged
    // hand-over, which matches only when the window was opened with that tag.
    p.push_back({K("TfrmTrovaRegistro"),
                 K(" Trova incassi in Registro"),
                 ArchiveKind::Incassi,
                 {},
                 false,
                 {},
                 operationCriteria(ArchiveKind::Incassi, "Cliente:"),
                 listPrintTitle(ArchiveKind::Incassi, ListKind::Search),
                 {{K("registro"), K("TfrmRegistro")}}});
    p.push_back({K("TfrmTrovaRegPagamenti"),
                 K(" Trova pagamenti in Registro"),
                 ArchiveKind::Pagamenti,
                 {},
                 false,
                 {},
                 operationCriteria(ArchiveKind::Pagamenti, "Fornitore:"),
                 listPrintTitle(ArchiveKind::Pagamenti, ListKind::Search),
                 {{K("regpagamenti"), K("TfrmRegPagamenti")}}});
    // The marked-record lists have no criteria, so isSearch is false. flagField picks the records,
    // and their single hand-over has an empty tag, which accepts any tag.
    p.push_back({K("TfrmRicontatta"),
                 K(" Riepilogo persone da ricontattare"),
                 ArchiveKind::Clienti,
                 K("Questioni"),
                 true,
                 K("Ricontatta"),
                 {},
                 listPrintTitle(ArchiveKind::Clienti, ListKind::Recontact),
                 {{{}, K("TfrmClienti")}}});
    p.push_back({K("TfrmRicontattaFor"),
                 K(" Riepilogo fornitori da ricontattare"),
                 ArchiveKind::Fornitori,
                 K("Questioni"),
                 true,
                 K("Ricontatta"),
                 {},
                 listPrintTitle(ArchiveKind::Fornitori, ListKind::Recontact),
                 {{{}, K("TfrmFornitori")}}});
    // The open-balance lists select operations by the "DaSaldare" flag, in the core's order, since
    // sorted is false.
    p.push_back({K("TfrmSospese"),
                 K(" Riepilogo conti da saldare in entrata"),
                 ArchiveKind::Incassi,
                 {},
                 false,
                 K("DaSaldare"),
                 {},
                 listPrintTitle(ArchiveKind::Incassi, ListKind::OpenBalance),
                 {{{}, K("TfrmRegistro")}}});
    p.push_back({K("TfrmSospesePag"),
                 K(" Riepilogo conti da saldare in uscita"),
                 ArchiveKind::Pagamenti,
                 {},
                 false,
                 K("DaSaldare"),
                 {},
                 listPrintTitle(ArchiveKind::Pagamenti, ListKind::OpenBalance),
                 {{{}, K("TfrmRegPagamenti")}}});
    return p;
}

} // namespace

const std::vector<ListProfile>& listProfiles() {
    // Built on the first call only; C++ makes this initialisation thread-safe.
    static const std::vector<ListProfile> profiles = makeProfiles();
    return profiles;
}

// A linear scan of the eight profiles. It returns a pointer into the static table, or null when no
// windowName matches exactly.
const ListProfile* listProfile(const QString& windowName) {
    for (const ListProfile& p : listProfiles())
        if (p.windowName == windowName)
            return &p;
    return nullptr;
}

} // namespace tallivo
