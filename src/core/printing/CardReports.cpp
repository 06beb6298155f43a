/*
 * Builds the printable pages of contact cards and operation cards from what a card shows, plus
 * their PDF file names and document data. controlTextsOf turns a stored record into the same
 * control-name-to-text map a card window gives, so saved and unsaved cards print alike.
 * contactCardReport loads the "scheda" page and fills its numbered label and value slots from the
 * client or the supplier row table, joining each row's parts with rowValue. operationCardReport
 * fills a fixed list of controls on the receipt or payment page. Both pages end with the
 * printedAtText footer.
 */
#include "core/printing/CardReports.h"

#include "core/base/DateText.h"
#include "core/base/Text.h"
#include "core/rules/SaveRules.h"

#include <array>

namespace tallivo {
namespace {

// One row of the contact card page: its label and the controls whose texts make its value, each trimmed,
// joined by the separators between them (which stand even where a part is empty).
struct Row {
    // The text printed in the row's title slot, for print and preview, and for the PDF unless
    // pdfLabel is set.
    const char* label;
    // Even positions are control names looked up in the card and trimmed; odd positions are
    // literal separators copied as they are.
    std::vector<const char*> parts; // control, separator, control, ...
    // Null keeps `label` in every output; only the client's services row sets it.
    const char* pdfLabel = nullptr; // where the PDF says it otherwise
};

// Row n fills the memos "titCampo" and "txtCampo" numbered n + 1 with two digits, so reordering
// rows moves them to other slots on the page.
const std::array<Row, 24> kClientRows = {{
    {"Cognome e nome:", {"txtCliente"}},
    {"Data di nascita:", {"txtDataNasc"}},
    {"Comune di nascita:", {"txtComuneNasc", " ", "txtProvNasc"}},
    {"Sesso:", {"txtSesso"}},
    {"Telefono preferenziale:", {"txtRecapito"}},
    {"Indirizzo di residenza:", {"txtIndirizzoRes"}},
    {"Comune di residenza:", {"txtComuneRes", " ", "txtProvRes"}},
    {"Modalità pagamento:", {"txtEstremi"}},
    {"Tel. casa:", {"txtTelCasa"}},
    {"Tel. ufficio:", {"txtTelUff"}},
    {"Tel. cellulare:", {"txtTelCel"}},
    {"Fax:", {"txtFax"}},
    {"E-mail:", {"txtEmail"}},
    {"Codice fiscale:", {"txtCodFisc"}},
    {"Partita IVA:", {"txtPartitaIva"}},
    {"Carta di credito:", {"", "N. ", "txtCarta", "  -  Scadenza: ", "txtScadeCarta"}},
    {"IBAN:", {"txtIban"}},
    {"Tipo e numero documento:", {"txtDocumento"}},
    {"Ente di rilascio:", {"txtEnteRil", "  -  Data rilascio: ", "txtDataRil"}},
    {"Prodotti o servizi richiesti:", {"txtServizi"}, "Servizi abitualmente richiesti:"},
    {"Tariffa applicata:", {"txtTariffa"}},
    {"Tessera n.", {"txtTessera"}},
    {"Questioni in sospeso:", {"txtQuestioni"}},
    {"Note:", {"txtNote"}},
}};

// The supplier page uses the same 24 slots; "chkRicontatta" prints the "Sì" or "No" that
// controlTextsOf or the card window puts in the check box control.
const std::array<Row, 24> kSupplierRows = {{
    {"Denominazione Ditta:", {"txtDitta"}},
    {"Titolare o responsabile:", {"txtTitolare"}},
    {"Recapito preferenziale:", {"txtRecapito"}},
    {"Indirizzo:", {"txtIndirizzoRes"}},
    {"Città:", {"txtComuneRes"}},
    {"Provincia:", {"txtProvRes"}},
    {"CAP:", {"txtCapRes"}},
    {"Modalità pagamento:", {"txtPagamento"}},
    {"Tel. casa:", {"txtTelCasa"}},
    {"Tel. ufficio:", {"txtTelUff"}},
    {"Tel. cellulare:", {"txtTelCel"}},
    {"Fax:", {"txtFax"}},
    {"E-mail:", {"txtEmail"}},
    {"Codice fiscale:", {"txtCodFisc"}},
    {"Partita IVA:", {"txtPartitaIva"}},
    {"Carta di credito n.", {"txtCarta"}},
    {"Scadenza carta di credito:", {"txtScadeCarta"}},
    {"IBAN:", {"txtIban"}},
    {"Articoli forniti:", {"txtArticoli"}},
    {"Offerte e sconti:", {"txtOfferte"}},
    {"Modalità di ordine merce:", {"txtOrdine"}},
    {"Questioni in sospeso:", {"txtQuestioni"}},
    {"Da ricontattare:", {"chkRicontatta"}},
    {"Note:", {"txtNote"}},
}};

// Parts alternate control, separator, control...; an empty first control makes the row open with a
// separator.
QString rowValue(const Row& row, const ControlTexts& card) {
    // A control missing from the card reads as an empty string (QHash::value's default), so its
    // separators still print around nothing.
    QString value;
    for (std::size_t i = 0; i < row.parts.size(); ++i) {
        const QString part = QString::fromUtf8(row.parts[i]);
        // With the credit card row {"", "N. ", "txtCarta", "  -  Scadenza: ", "txtScadeCarta"},
        // the empty first control adds nothing, giving "N. " + card number + "  -  Scadenza: " +
        // expiry.
        value += i % 2 == 0 ? trimmed(card.value(part)) : part;
    }
    return value;
}

// The controls of an operation card, in the order its print fills them.
const char* const kOperationControls[] = {"txtNumDoc", "txtDataDoc",   "txtCodFisc", "txtData",
                                          "txtCodice", "txtTipologia", "txtServizi", "txtDettagli",
                                          "txtDovuto", "txtAcconto",   "txtSaldo",   "txtNote"};

} // namespace

// Takes every field of the record's layout, in layout order; a later field with the same control
// name would replace an earlier one in the hash.
ControlTexts controlTextsOf(const Record& record) {
    ControlTexts texts;
    const RecordLayout& layout = record.layout();
    for (int i = 0; i < layout.fieldCount(); ++i) {
        const QString& field = layout.fieldName(i);
        // Only these two fields become check boxes, and their text is folded to kYes or kNo:
        // anything but exactly kYes, an empty field included, prints as kNo.
        if (field == QLatin1String("Ricontatta") || field == QLatin1String("DaSaldare"))
            texts.insert(QStringLiteral("chk") + field, record.text(i) == kYes ? kYes : kNo);
        else
            texts.insert(QStringLiteral("txt") + field, record.text(i));
    }
    return texts;
}

QString printedAtText(const QDateTime& at) {
    return QStringLiteral("Stampa eseguita in data ") + dateText(at.date()) + QStringLiteral(" alle ore ") +
           at.time().toString(QStringLiteral("HH:mm:ss"));
}

// The title has three cases: a supplier always gets the supplier title, a client's PDF the client
// title, and a client's print or preview the plain title.
report::Report contactCardReport(ArchiveKind kind, const ControlTexts& card, CardOutput output, const QDateTime& at) {
    const bool client = kind == ArchiveKind::Clienti;
    report::Report r = report::Report::load(QStringLiteral("scheda"));
    r.setLandscape(false);
    r.setText(QStringLiteral("txtTitolo"), !client                     ? QStringLiteral("SCHEDA ANAGRAFICA FORNITORE")
                                           : output == CardOutput::Pdf ? QStringLiteral("SCHEDA ANAGRAFICA CLIENTE")
                                                                       : QStringLiteral("SCHEDA ANAGRAFICA"));
    // Any kind other than Clienti takes the supplier rows.
    const auto& rows = client ? kClientRows : kSupplierRows;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const Row& row = rows[n];
        const char* label = output == CardOutput::Pdf && row.pdfLabel ? row.pdfLabel : row.label;
        // Zero-padded to two digits: n = 0 gives "01", n = 23 gives "24".
        const QString number = QStringLiteral("%1").arg(n + 1, 2, 10, QLatin1Char('0'));
        r.setText(QStringLiteral("titCampo") + number, QString::fromUtf8(label));
        r.setText(QStringLiteral("txtCampo") + number, rowValue(row, card));
    }
    r.setText(QStringLiteral("txtCalce"), printedAtText(at));
    return r;
}

// Any kind other than Clienti is named as a supplier's file.
QString contactPdfName(ArchiveKind kind) {
    return kind == ArchiveKind::Clienti ? QStringLiteral("Contatto.pdf") : QStringLiteral("Fornitore.pdf");
}

report::PdfInfo contactPdfInfo() {
    return {QStringLiteral("Scheda informativa"), QStringLiteral("Scheda informativa"), QStringLiteral("Quelvano"),
            QStringLiteral("Quelvano")};
}

// Any kind other than Incassi is named as a payment.
QString operationPdfName(ArchiveKind kind) {
    return kind == ArchiveKind::Incassi ? QStringLiteral("Incasso.pdf") : QStringLiteral("Pagamento.pdf");
}

report::PdfInfo operationPdfInfo(ArchiveKind kind) {
    const QString name =
        kind == ArchiveKind::Incassi ? QStringLiteral("Scheda Incasso") : QStringLiteral("Scheda Pagamento");
    return {name, name, QStringLiteral("Quelvano"), QStringLiteral("Quelvano")};
}

// The party control is "txtCliente" for receipts and "txtFornitore" otherwise; it and each of the
// twelve listed controls are trimmed, and a control the card lacks prints empty.
report::Report operationCardReport(ArchiveKind kind, const ControlTexts& card, const QDateTime& at) {
    const bool receipts = kind == ArchiveKind::Incassi;
    report::Report r =
        report::Report::load(receipts ? QStringLiteral("documento_incassi") : QStringLiteral("documento_pagamenti"));
    r.setLandscape(false);
    const QString party = receipts ? QStringLiteral("txtCliente") : QStringLiteral("txtFornitore");
    r.setText(party, trimmed(card.value(party)));
    for (const char* control : kOperationControls)
        r.setText(QLatin1String(control), trimmed(card.value(QLatin1String(control))));
    r.setText(QStringLiteral("txtCalce"), printedAtText(at));
    return r;
}

} // namespace tallivo
