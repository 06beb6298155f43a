/*
 * Describes, for each archive, the columns an export writes and how each column's cells are typed.
 * The contact and code columns shared by both contact archives are spliced into the middle of
 * their lists. table() serves one static Table per ArchiveKind. Table::fileName names the file for
 * either format, and cellText gives a column's text for a record.
 */
#include "core/export/Table.h"

namespace tallivo::spreadsheet {
namespace {

using T = CellType;

// type defaults to Text. width is in pixels.
Column col(QStringList fields, const char* header, int width, CellType type = T::Text) {
    return {std::move(fields), QString::fromUtf8(header), width, type};
}

// The contacts and codes of both contact archives, in the middle of their columns.
std::vector<Column> withContacts(std::vector<Column> before, const std::vector<Column>& after) {
    // Ten columns follow the caller's leading ones. All are Code except E-mail, so numbers such as
    // telephones and codes stay text.
    before.insert(before.end(), {
                                    col({"TelCasa"}, "Tel. casa", 250, T::Code),
                                    col({"TelUff"}, "Tel. ufficio", 250, T::Code),
                                    col({"TelCel"}, "Tel. cellulare", 250, T::Code),
                                    col({"Fax"}, "Fax", 250, T::Code),
                                    col({"Email"}, "E-mail", 250),
                                    col({"CodFisc"}, "Codice fiscale", 250, T::Code),
                                    col({"PartitaIva"}, "Partita IVA", 250, T::Code),
                                    col({"Carta"}, "Carta di credito n.", 300, T::Code),
                                    col({"ScadeCarta"}, "Scadenza", 150, T::Code),
                                    col({"Iban"}, "IBAN", 300, T::Code),
                                });
    // before is taken by value, so the splice builds the result in that copy. The order is before,
    // contacts, after.
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// 7 + 10 + 8 gives 25 columns. Both dates here are Code rather than Date, so they stay as typed.
Table clients() {
    return {ArchiveKind::Clienti, QStringLiteral("Clienti"), QStringLiteral("Archivio Clienti"),
            withContacts(
                {
                    col({"Cliente"}, "Cliente", 280),
                    col({"DataNasc"}, "Data di nascita", 200, T::Code),
                    col({"ComuneNasc", "ProvNasc"}, "Comune di nascita", 250),
                    col({"Recapito"}, "Tel. preferenziale", 250, T::Code),
                    col({"IndirizzoRes"}, "Indirizzo di residenza", 300),
                    col({"ComuneRes", "ProvRes"}, "Comune di residenza", 250),
                    col({"Estremi"}, "Modalità di pagamento", 250),
                },
                {
                    col({"Documento"}, "Tipo e numero documento", 280, T::Code),
                    col({"EnteRil"}, "Ente di rilascio", 250),
                    col({"DataRil"}, "Data di rilascio", 250, T::Code),
                    col({"Servizi"}, "Prodotti o servizi richiesti", 350),
                    col({"Tariffa"}, "Tariffa applicata", 250),
                    col({"Tessera"}, "Tessera n.", 250, T::Code),
                    col({"Questioni"}, "Questioni in sospeso", 350),
                    col({"Note"}, "Note", 350),
                })};
}

// 7 + 10 + 5 gives 22 columns.
Table suppliers() {
    return {ArchiveKind::Fornitori, QStringLiteral("Fornitori"), QStringLiteral("Riepilogo Fornitori"),
            withContacts(
                {
                    col({"Ditta"}, "Denominazione Ditta", 250),
                    col({"Titolare"}, "Titolare o responsabile", 250),
                    col({"Recapito"}, "Recapito preferenziale", 250, T::Code),
                    col({"IndirizzoRes"}, "Indirizzo", 300),
                    col({"ComuneRes", "ProvRes"}, "Città", 250),
                    col({"CapRes"}, "CAP", 150, T::Code),
                    col({"Pagamento"}, "Modalità di pagamento", 250),
                },
                {
                    col({"Articoli"}, "Articoli forniti", 300),
                    col({"Offerte"}, "Offerte e sconti", 300),
                    col({"Ordine"}, "Modalità di ordine merce", 300),
                    col({"Questioni"}, "Questioni in sospeso", 300),
                    col({"Note"}, "Note", 300),
                })};
}

// 14 columns. The two dates are typed Date, the three totals Amount, and "Conto da saldare" Flag.
Table operations(bool receipts) {
    return {receipts ? ArchiveKind::Incassi : ArchiveKind::Pagamenti,
            receipts ? QStringLiteral("Registro_Incassi") : QStringLiteral("Registro_Pagamenti"),
            receipts ? QStringLiteral("Registro Incassi") : QStringLiteral("Registro Pagamenti"),
            {
                col({"NumDoc"}, "Documento n.", 250, T::Code),
                col({"DataDoc"}, "Data emissione", 200, T::Date),
                receipts ? col({"Cliente"}, "Cliente", 250) : col({"Fornitore"}, "Fornitore", 250),
                col({"CodFisc"}, "Codice fiscale", 250, T::Code),
                col({"Data"}, "Data operazione", 200, T::Date),
                col({"Codice"}, "Codice prodotto o servizio", 250, T::Code),
                col({"Tipologia"}, "Tipologia", 250),
                col({"Servizi"}, "Prodotto o servizio fornito", 280),
                col({"Dettagli"}, "Dettagli", 400),
                col({"Dovuto"}, "Totale dovuto", 200, T::Amount),
                col({"Acconto"}, "Acconto", 200, T::Amount),
                col({"Saldo"}, "Saldo", 200, T::Amount),
                col({"Note"}, "Note", 400),
                col({"DaSaldare"}, "Conto da saldare", 200, T::Flag),
            }};
}

} // namespace

// Any format other than Xls gives .xlsx, so "Clienti" becomes "Clienti.xls" or "Clienti.xlsx".
QString Table::fileName(Format format) const {
    return baseName + (format == Format::Xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx"));
}

// As in the other table(), the array's order must follow ArchiveKind's values, because the cast
// indexes it.
const Table& table(ArchiveKind kind) {
    static const Table tables[] = {clients(), suppliers(), operations(true), operations(false)};
    return tables[static_cast<int>(kind)];
}

// Requires at least one field. A second field joins with a blank even when empty, and any further
// fields are ignored.
QString cellText(const Record& record, const Column& column) {
    QString text = record.text(column.fields.front());
    if (column.fields.size() > 1)
        text += QLatin1Char(' ') + record.text(column.fields.at(1));
    return text;
}

} // namespace tallivo::spreadsheet
