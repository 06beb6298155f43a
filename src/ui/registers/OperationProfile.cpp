/*
 * Builds the two operation-card profiles, receipts and payments, from one function where each
 * differing value is chosen on a single flag. makeProfile fills the card's archive, window name,
 * caption, colours, sections, hints and field bindings, plus the party field, the search windows,
 * their tags and the date-picker tags. The sections and most hints come from helpers shared by
 * both registers: the party field is passed in, and the two register-specific hints are appended
 * afterwards. Each profile is built once, on the first call of its accessor, and then handed out
 * by const reference.
 */
#include "ui/registers/OperationProfile.h"

#include "ui/base/Palette.h"

namespace tallivo {
namespace {

using R = InputRule;

// The hints both registers share; the one of btnImpEsame and of cmdListino follow the register.
std::vector<std::pair<QString, QString>> commonHints() {
    // Both date fields get the same hint, so the text is written once and shared by txtDataDoc and
    // txtData.
    const QString dateHint =
        QStringLiteral("Fai clic su questo campo e premi un tasto qualsiasi per importare una data dal calendario.");
    // Each pair maps a control's object name to its hint. makeProfile appends btnImpEsame and
    // cmdListino after these entries.
    return {
        {QStringLiteral("cmdNuovo"), QStringLiteral("Prepara la schermata per la registrazione di una nuova scheda.")},
        {QStringLiteral("cmdDuplica"),
         QStringLiteral("Prepara la schermata per la registrazione di una nuova scheda duplicando i dati correnti.")},
        {QStringLiteral("cmdSalva"), QStringLiteral("Salva la scheda corrente in archivio.")},
        {QStringLiteral("cmdTrova"), QStringLiteral("Trova una scheda in archivio.")},
        {QStringLiteral("cmdFile"), QStringLiteral("Allega file alla scheda corrente.")},
        {QStringLiteral("cmdFatture"),
         QStringLiteral("Importa fatture elettroniche o visualizza quella allegata alla scheda corrente.")},
        {QStringLiteral("cmdStampa"), QStringLiteral("Stampa la scheda corrente.")},
        {QStringLiteral("cmdPrimo"), QStringLiteral("Visualizza la prima scheda in archivio.")},
        {QStringLiteral("cmdIndietro"), QStringLiteral("Visualizza la scheda precedente in archivio.")},
        {QStringLiteral("cmdAvanti"), QStringLiteral("Visualizza la scheda successiva in archivio.")},
        {QStringLiteral("cmdUltimo"), QStringLiteral("Visualizza l'ultima scheda in archivio.")},
        {QStringLiteral("cmdEsporta"), QStringLiteral("Esporta le schede in archivio in un file di Microsoft Excel.")},
        {QStringLiteral("cmdGuida"), QStringLiteral("Visualizza la pagina della guida sensibile al contesto.")},
        {QStringLiteral("cmdEsci"), QStringLiteral("Esci da questa schermata di lavoro.")},
        {QStringLiteral("btnCalcola"), QStringLiteral("Calcola il saldo sottraendo l'acconto al totale dovuto.")},
        {QStringLiteral("chkDaSaldare"),
         QStringLiteral("Spunta questa casella per annotare che il conto deve essere ancora saldato.")},
        {QStringLiteral("txtDataDoc"), dateHint},
        {QStringLiteral("txtData"), dateHint},
    };
}

// The document band, the operation panel and the notes band; only the party field differs.
std::vector<SectionSpec> sections(const QString& partyControl, const QString& partyLabel, const QString& picture) {
    // Of the four fields, only the party field comes from the caller. txtCodFisc carries the
    // btnImpEsame button, whose hint names the register's own party archive.
    SectionSpec document{QStringLiteral("sez_documenti.svg")};
    document.fields = {
        {QStringLiteral("txtNumDoc"), QStringLiteral("Documento n."), 20, R::None, 0, 150, Qt::AlignHCenter},
        {QStringLiteral("txtDataDoc"), QStringLiteral("Data emissione:"), 10, R::None, 0, 110, Qt::AlignHCenter},
        {partyControl, partyLabel, 50, R::None, 0, 0},
        {QStringLiteral("txtCodFisc"), QStringLiteral("Codice fiscale:"), 16, R::TrimmedUpper, 0, 170, Qt::AlignLeft,
         QStringLiteral("btnImpEsame"), QStringLiteral("freccia_verde.svg")},
    };

    // The operation section is the one that takes the register's tile picture. Its icon size,
    // left-hand labels 200 wide and 42 px row pitch are set only here, so the other sections keep
    // their defaults.
    SectionSpec operation{picture};
    operation.iconSize = 96;
    operation.labels = LabelPlacement::Left;
    operation.labelWidth = 200;
    operation.rowPitch = 42;
    // Every amount field shares length 15, the Amount rule, width 150, right alignment and the
    // calculator picture. Only txtSaldo passes a button name, btnCalcola. Labels go through
    // fromUtf8 because they contain the euro sign.
    const auto amount = [](const char* control, const char* label, int row, QString button = {}) {
        return FieldSpec{
            QLatin1String(control), QString::fromUtf8(label),         15, R::Amount, row, 150, Qt::AlignRight,
            std::move(button),      QStringLiteral("btn_calcola.svg")};
    };
    // Rows run from 0 to 7 in this order, so txtSaldo's btnCalcola sits on the last row, under the
    // total and the deposit it works from.
    operation.fields = {
        {QStringLiteral("txtData"), QStringLiteral("Data operazione:"), 10, R::None, 0, 110},
        {QStringLiteral("txtCodice"), QStringLiteral("Codice prodotto / servizio:"), 30, R::None, 1, 260},
        {QStringLiteral("txtTipologia"), QStringLiteral("Tipologia:"), 50, R::None, 2, 400},
        {QStringLiteral("txtServizi"), QStringLiteral("Prodotto o servizio fornito:"), 120, R::None, 3, 0},
        {QStringLiteral("txtDettagli"), QStringLiteral("Dettagli:"), 250, R::None, 4, 0},
        amount("txtDovuto", "Totale dovuto:  €", 5),
        amount("txtAcconto", "Acconto:  €", 6),
        amount("txtSaldo", "Saldo:  €", 7, QStringLiteral("btnCalcola")),
    };

    // The aside checkbox chkDaSaldare is the same control that makeProfile names as flagControl
    // and binds to the DaSaldare field.
    SectionSpec notes{QStringLiteral("sez_note.svg")};
    notes.fields = {{QStringLiteral("txtNote"), QStringLiteral("Note:"), 250, R::None, 0, 0}};
    notes.aside = {
        {AsideSpec::Kind::CheckBox, QStringLiteral("chkDaSaldare"), QStringLiteral("Conto da saldare"), {}, 0}};
    notes.asideWidth = 212;
    notes.asideFill = QColor(0xFF, 0xC8, 0x7A); // the orange band of the flag
    // The order here, document then operation then notes, is the order returned to the profile.
    return {document, operation, notes};
}

// With receipts set to true, the result is the Incassi archive with txtCliente as the party field.
// With false, it is the Pagamenti archive with txtFornitore.
OperationProfile makeProfile(bool receipts) {
    OperationProfile p;
    p.archive = receipts ? ArchiveKind::Incassi : ArchiveKind::Pagamenti;
    p.windowName = receipts ? QStringLiteral("TfrmRegistro") : QStringLiteral("TfrmRegPagamenti");
    p.caption =
        receipts ? QStringLiteral(" Tallivo - Registro Incassi") : QStringLiteral(" Tallivo - Registro Pagamenti");
    p.gradient = receipts ? palette::kTealBlue : palette::kSlateBlue;
    p.partyControl = receipts ? QStringLiteral("txtCliente") : QStringLiteral("txtFornitore");
    // p.partyControl must already be set at this point, because sections() reads it to build the
    // party field.
    p.sections = sections(p.partyControl, receipts ? QStringLiteral("Cliente:") : QStringLiteral("Fornitore:"),
                          receipts ? QStringLiteral("tile_incassi.svg") : QStringLiteral("tile_pagamenti.svg"));
    p.firstFocus = QStringLiteral("txtNumDoc");
    p.flagControl = QStringLiteral("chkDaSaldare");
    p.focusLook = FocusLook::Fill;
    p.ruleTiming = RuleTiming::EachCharacter;
    p.hints = commonHints();
    // The two register-specific hints go after the common ones, so the list holds those common
    // entries followed by these two.
    p.hints.insert(p.hints.end(),
                   {
                       {QStringLiteral("btnImpEsame"),
                        receipts ? QStringLiteral("Importa i dati dall'archivio anagrafico dei clienti.")
                                 : QStringLiteral("Importa i dati dall'archivio anagrafico dei fornitori.")},
                       {QStringLiteral("cmdListino"),
                        receipts ? QStringLiteral("Visualizza il riepilogo dei conti da saldare in entrata.")
                                 : QStringLiteral("Visualizza il riepilogo dei conti da saldare in uscita.")},
                   });
    p.helpTitle = receipts ? QStringLiteral("Applicazione Registro Incassi.")
                           : QStringLiteral("Applicazione Registro Pagamenti.");
    p.helpTopic = receipts ? QStringLiteral("registro") : QStringLiteral("regpagamenti");
    p.duplicateFailure = MessageKind::Warning;
    p.partySearchWindow = receipts ? QStringLiteral("TfrmTrovaClienti") : QStringLiteral("TfrmTrovaFornitori");
    // The other tags derive from this one. For receipts it is "registro", which gives a searchTag
    // and attachmentsTag of "registro", a dataDocTag of "registro_datadoc" and a dataTag of
    // "registro_data".
    p.partySearchTag = receipts ? QStringLiteral("registro") : QStringLiteral("regpagamenti");
    p.searchWindow = receipts ? QStringLiteral("TfrmTrovaRegistro") : QStringLiteral("TfrmTrovaRegPagamenti");
    p.searchTag = p.partySearchTag;
    p.openBalancesWindow = receipts ? QStringLiteral("TfrmSospese") : QStringLiteral("TfrmSospesePag");
    p.attachmentsTag = p.partySearchTag;
    p.dataDocTag = p.partySearchTag + QStringLiteral("_datadoc");
    p.dataTag = p.partySearchTag + QStringLiteral("_data");
    // This runs last, after p.archive and p.flagControl are set. The bindings take the archive's
    // layout and tie the flag checkbox to the DaSaldare field.
    p.bindings = standardBindings(archiveInfo(p.archive).layout, QStringLiteral("DaSaldare"), p.flagControl);
    return p;
}

} // namespace

const OperationProfile& receiptsProfile() {
    // A function-local static is initialised once, on the first call, with thread-safe
    // initialisation. It lives until the program ends, so the returned reference never dangles.
    static const OperationProfile profile = makeProfile(true);
    return profile;
}

const OperationProfile& paymentsProfile() {
    static const OperationProfile profile = makeProfile(false);
    return profile;
}

} // namespace tallivo
