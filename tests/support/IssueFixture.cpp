/*
 * Builds the records, folders and checks that issuing tests share. clientCard and receipt fill a
 * record of their register by field name and pass it through checkForStore, so each fixture is the
 * record a save would produce. layIssuing then writes the business and appends those records to a
 * temporary program folder. fileArithmeticProblems reparses an invoice file with a streaming
 * reader and redoes its arithmetic, compactXml strips the blanks between elements, and
 * exchangeMessage assembles an exchange-system message around an invoice file name.
 */
#include "support/IssueFixture.h"

#include <QHash>

#include "core/archive/RecordActions.h"
#include "core/rules/SaveRules.h"
#include "generator/InvoiceGenerator.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <map>

namespace tallivo::test {

einvoice::Business sampleBusiness() {
    // Hands back the invoice generator's own issuing business.
    return gen::issuingBusiness();
}

namespace {

// A record of `kind` with those fields, as its card would save it.
Record saved(ArchiveKind kind, std::initializer_list<std::pair<const char16_t*, QString>> fields) {
    Record r(archiveInfo(kind).layout);
    for (const auto& [field, text] : fields)
        r.setText(QStringView(field), text);
    // Returns the record checkForStore gives back, not `r` itself, so the fixture has passed the
    // same check a save runs.
    return checkForStore(kind, r).record;
}

} // namespace

Record clientCard(const QString& name, const QString& vat, const QString& fiscalCode) {
    return saved(ArchiveKind::Clienti, {{u"Cliente", name},
                                        {u"PartitaIva", vat},
                                        {u"CodFisc", fiscalCode},
                                        {u"IndirizzoRes", QStringLiteral("Corso Buenos Aires 5")},
                                        {u"CapRes", QStringLiteral("20124")},
                                        {u"ComuneRes", QStringLiteral("Milano")},
                                        {u"ProvRes", QStringLiteral("MI")}});
}

Record receipt(const QString& number, const QString& client, const QString& code, const QString& due) {
    return saved(ArchiveKind::Incassi,
                 {{u"NumDoc", number},
                  {u"DataDoc", QStringLiteral("10/03/2026")},
                  {u"Cliente", client},
                  {u"CodFisc", code},
                  {u"Data", QStringLiteral("10/03/2026")},
                  {u"Codice", QStringLiteral("CONS-01")},
                  {u"Tipologia", QStringLiteral("Consulenza")},
                  {u"Servizi", QStringLiteral("Consulenza sull'impianto elettrico del laboratorio")},
                  {u"Dettagli", QStringLiteral("Intervento del 9 marzo, come da preventivo n. 4")},
                  {u"Dovuto", due},
                  {u"Acconto", QStringLiteral("0,00")}});
}

void layIssuing(const TempFolder& tmp, const einvoice::Business& business, const std::vector<Record>& clients,
                const std::vector<Record>& entries) {
    // The business data go first. Both registers are appended to, so records already in the folder
    // stay ahead of these.
    einvoice::writeBusiness(tmp.folder(), business);
    appendRecords(tmp.folder(), ArchiveKind::Clienti, clients);
    appendRecords(tmp.folder(), ArchiveKind::Incassi, entries);
}

QStringList fileArithmeticProblems(const QByteArray& xml) {
    struct Group {
        double lines = 0, taxable = 0, tax = 0;
        bool summarised = false;
    };
    // The key is the raw rate text, a blank, then the nature, e.g. "22.00 " when Natura is absent.
    // std::map reports problems in key order.
    std::map<QString, Group> groups; // by rate and nature
    QStringList problems;
    // total stays -1 when no ImportoTotaleDocumento is read, so the final comparison then reports
    // it unless the summaries add up to -1.
    double total = -1, sum = 0;
    QXmlStreamReader reader(xml);
    std::map<QString, QString> fields;
    // Amount text to whole cents, rounded: "22.00" gives 2200.
    const auto cents = [](const QString& text) { return std::llround(text.toDouble() * 100); };
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            current = reader.name().toString();
            // Fields are reset only when a line or a summary opens, so each one is judged on the
            // values read since it opened.
            if (current == u"DettaglioLinee" || current == u"DatiRiepilogo")
                fields.clear();
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            fields[current] = reader.text().toString();
            if (current == u"ImportoTotaleDocumento")
                total = reader.text().toDouble();
        }
        if (!reader.isEndElement())
            continue;
        // Built at every end element, but used only when a line or a summary closes.
        const QString key = fields["AliquotaIVA"] + QLatin1Char(' ') + fields["Natura"];
        if (reader.name() == u"DettaglioLinee") {
            // A discount (ScontoMaggiorazione SC) lowers the unit price by its percentage.
            const double price = fields["PrezzoUnitario"].toDouble() * (1 - fields["Percentuale"].toDouble() / 100);
            // PrezzoUnitario 100, Percentuale 10 and Quantita 2 give a price of 90 and a product
            // of 180, which PrezzoTotale must match within a cent. An absent Percentuale reads as
            // 0, so it means no discount.
            const double product = fields["Quantita"].toDouble() * price;
            if (std::abs(product - fields["PrezzoTotale"].toDouble()) > 0.01 + 1e-9)
                problems.append(QStringLiteral("riga %1: totale").arg(fields["NumeroLinea"]));
            // The line's stated total, not the recomputed product, is what its summary's taxable
            // amount is later compared with.
            groups[key].lines += fields["PrezzoTotale"].toDouble();
        } else if (reader.name() == u"DatiRiepilogo") {
            Group& g = groups[key];
            g.summarised = true;
            g.taxable = fields["ImponibileImporto"].toDouble();
            g.tax = fields["Imposta"].toDouble();
            sum += g.taxable + g.tax;
            // AliquotaIVA is a percentage, so taxable times rate is already the tax in cents:
            // 100.00 at 22.00 gives 2200, against Imposta 22.00. A gap of one cent is allowed.
            const qint64 expected = std::llround(g.taxable * fields["AliquotaIVA"].toDouble());
            if (std::abs(cents(fields["Imposta"]) - expected) > 1)
                problems.append(QStringLiteral("riepilogo %1: imposta").arg(key));
        }
    }
    // A group with lines but no summary is reported missing. A summary's taxable may differ from
    // its lines' sum by up to 1.00, so a summary with no lines passes only up to 1.00.
    for (const auto& [key, g] : groups) {
        if (!g.summarised)
            problems.append(QStringLiteral("riepilogo %1 mancante").arg(key));
        else if (std::abs(g.lines - g.taxable) > 1.0 + 1e-9)
            problems.append(QStringLiteral("riepilogo %1: imponibile").arg(key));
    }
    if (reader.hasError())
        problems.append(reader.errorString());
    // The document total may differ from the summaries' taxable plus tax by half a cent.
    if (std::abs(total - sum) > 0.005)
        problems.append(QStringLiteral("totale del documento"));
    return problems;
}

QString compactXml(const QByteArray& xml) {
    // An element, a line end with spaces, then the next element become the two elements side by
    // side. Blanks inside text are kept.
    static const QRegularExpression between(QStringLiteral(">\\s+<"));
    return QString::fromUtf8(xml).replace(between, QStringLiteral("><"));
}

// A message of the exchange system about the invoice file, as the schema has it, with the enveloped signature every
// message carries (kept as it is, not verified).
QByteArray exchangeMessage(const char* type, const QString& invoiceFile, qint64 sdiId, const QByteArray& body,
                           const QByteArray& afterId) {
    static const QHash<QByteArray, QByteArray> roots = {
        {"RC", "RicevutaConsegna"},          {"NS", "NotificaScarto"},
        {"MC", "NotificaMancataConsegna"},   {"NE", "NotificaEsito"},
        {"DT", "NotificaDecorrenzaTermini"}, {"AT", "AttestazioneTrasmissioneFattura"}};
    const QByteArray root = roots.value(type);
    const QByteArray file = invoiceFile.toUtf8();
    // The message identifier is sdiId modulo 1000: 123456 gives 456.
    const QByteArray inner = "<IdentificativoSdI>" + QByteArray::number(sdiId) + "</IdentificativoSdI><NomeFile>" +
                             file + "</NomeFile>" + body + "<MessageId>" + QByteArray::number(sdiId % 1000) +
                             "</MessageId>" + afterId;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<types:" + root +
           " xmlns:types=\"http://www.fatturapa.gov.it/sdi/messaggi/v1.0\" "
           "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" versione=\"1.0\">" +
           inner +
           "<ds:Signature><ds:SignedInfo>"
           "<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
           "<ds:SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
           "<ds:Reference URI=\"\"><ds:DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"
           "<ds:DigestValue>AAAA</ds:DigestValue></ds:Reference></ds:SignedInfo>"
           "<ds:SignatureValue>AAAA</ds:SignatureValue></ds:Signature></types:" +
           root + ">\n";
}

} // namespace tallivo::test
