/*
 * Turns read invoices into lines of the VAT index, a CSV file headed by kHeader. vatRowsOf makes
 * one row per VAT summary and vatRowsOfBytes does this for a file's bytes. vatIndexLines writes
 * the rows as CRLF lines with cent amounts as two-decimal text. vatIndexAppend looks at the
 * folder's existing index to decide whether a heading, and an Incomplete mark, must come first.
 */
#include "core/fatturapa/VatRows.h"

#include "core/base/Csv.h"
#include "core/base/DateText.h"
#include "core/fatturapa/InvoiceReader.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cmath>

namespace tallivo::einvoice {
namespace {

const QByteArray kHeader = "Registro,File,Scheda,Tipo,Numero,Data,Registrazione,Controparte,Partita IVA,Codice "
                           "fiscale,Aliquota,Natura,Imponibile,Imposta,Esigibilità,Stato\r\n";

// Rounds to the nearest cent, halves away from zero: 12.5 gives 1250 and -0.125 gives -13.
qint64 cents(double value) {
    return std::llround(value * 100);
}

// Sign apart and two padded decimals, so -5 gives "-0.05" and 1250 gives "12.50".
QString amountText(qint64 cents) {
    const qint64 whole = std::llabs(cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// None has no text, so its state cell stays empty, and vatMarkFrom reads an empty cell back as
// None.
QString markText(VatMark mark) {
    switch (mark) {
    case VatMark::None:
        break;
    case VatMark::Rejected:
        return QStringLiteral("Scartata");
    case VatMark::Replaced:
        return QStringLiteral("Sostituita");
    case VatMark::Incomplete:
        return QStringLiteral("Da ricostruire");
    }
    return {};
}

// Foreign codes take their country in front: DE and 123456789 give "DE123456789". Without a code
// the cell is empty, whatever the country.
QString vatOf(const Party& p) {
    if (p.vatCode.isEmpty())
        return {};
    return p.country == QLatin1String("IT") ? p.vatCode : p.country + p.vatCode;
}

QString dateOrEmpty(QDate date) {
    return date.isValid() ? dateText(date) : QString();
}

} // namespace

std::vector<VatRow> vatRowsOf(VatSide side, const InvoiceFile& file, const Invoice& invoice, const QString& name,
                              qint64 entry, QDate registered) {
    // The counterparty: the buyer for sales, the seller for purchases.
    const Party& party = side == VatSide::Sales ? file.buyer : file.seller;
    std::vector<VatRow> rows;
    for (const VatSummary& s : invoice.summaries) {
        VatRow r;
        r.side = side;
        r.file = name;
        r.entry = entry;
        r.type = invoice.type;
        r.number = invoice.number;
        r.date = invoice.date;
        r.registered = registered;
        r.party = party.name;
        r.vat = vatOf(party);
        r.fiscalCode = party.fiscalCode;
        r.rate = s.rate;
        r.nature = s.nature;
        r.taxable = cents(s.taxable);
        r.tax = cents(s.tax);
        // A summary without chargeability is written as I.
        r.chargeability = s.chargeability.isEmpty() ? QStringLiteral("I") : s.chargeability;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<std::vector<VatRow>> vatRowsOfBytes(VatSide side, const QByteArray& bytes, const QString& name,
                                                  qint64 entry, QDate registered) {
    // A refusal's reason is dropped: the caller learns only that no rows came.
    const std::variant<InvoiceFile, Refused> read = readInvoice(bytes);
    const InvoiceFile* file = std::get_if<InvoiceFile>(&read);
    if (!file)
        return std::nullopt;
    std::vector<VatRow> rows;
    for (const Invoice& invoice : file->invoices)
        for (VatRow& r : vatRowsOf(side, *file, invoice, name, entry, registered))
            rows.push_back(std::move(r));
    return rows;
}

VatRow vatMarkOf(VatSide side, const QString& file, VatMark mark) {
    VatRow r;
    r.side = side;
    r.file = file;
    r.mark = mark;
    return r;
}

QByteArray vatIndexLines(const QByteArray& tail, const std::vector<VatRow>& rows) {
    // The heading goes only in front of an empty tail. A tail without a final line end first gets
    // CRLF, so the first row does not join the last line.
    QByteArray out = tail.isEmpty() ? kHeader : tail.endsWith('\n') ? QByteArray() : QByteArray("\r\n");
    for (const VatRow& r : rows) {
        const bool mark = r.mark != VatMark::None;
        out += (r.side == VatSide::Sales ? "V," : "A,") + csvCell(r.file) + ',';
        // A mark line keeps only side, file and state; the cells between stay empty, so it has the
        // heading's columns.
        if (!mark)
            out += QByteArray::number(r.entry) + ',' + csvCell(r.type) + ',' + csvCell(r.number) + ',' +
                   csvCell(dateOrEmpty(r.date)) + ',' + csvCell(dateOrEmpty(r.registered)) + ',' + csvCell(r.party) +
                   ',' + csvCell(r.vat) + ',' + csvCell(r.fiscalCode) + ',' + csvCell(r.rate) + ',' +
                   csvCell(r.nature) + ',' + amountText(r.taxable).toLatin1() + ',' + amountText(r.tax).toLatin1() +
                   ',' + csvCell(r.chargeability) + ',';
        else
            out += ",,,,,,,,,,,,,";
        out += csvCell(markText(r.mark)) + "\r\n";
    }
    return out;
}

QByteArray vatIndexAppend(const QString& dir, const std::vector<VatRow>& rows) {
    QFile index(dir + kVatIndexFile);
    // Reading the last byte is enough for vatIndexLines to tell whether a line end is owed. Names
    // are joined to `dir` directly, so it must end with a separator.
    if (index.open(QIODevice::ReadOnly) && index.size() > 0) {
        index.seek(index.size() - 1);
        return vatIndexLines(index.read(1), rows);
    }
    QSet<QString> own;
    for (const VatRow& r : rows)
        own.insert(r.file);
    const QStringList invoices = QDir(dir + QStringLiteral("Documenti_Allegati"))
                                     .entryList({QStringLiteral("*.xml"), QStringLiteral("*.p7m")}, QDir::Files);
    // Any .xml or .p7m attachment that no row names predates this new index. Then one Incomplete
    // mark, on the sales side and with no file, precedes the rows.
    const bool earlier =
        std::any_of(invoices.begin(), invoices.end(), [&](const QString& name) { return !own.contains(name); });
    std::vector<VatRow> all;
    if (earlier)
        all.push_back(vatMarkOf(VatSide::Sales, QString(), VatMark::Incomplete));
    all.insert(all.end(), rows.begin(), rows.end());
    return vatIndexLines({}, all);
}

std::optional<VatMark> vatMarkFrom(QByteArrayView text) {
    // The cell is compared with each mark's UTF-8 text; text naming none gives nothing.
    for (VatMark mark : {VatMark::None, VatMark::Rejected, VatMark::Replaced, VatMark::Incomplete})
        if (text == markText(mark).toUtf8())
            return mark;
    return std::nullopt;
}

} // namespace tallivo::einvoice
