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
constexpr int kCells = 16;

qint64 cents(double value) {
    return std::llround(value * 100);
}

QString amountText(qint64 cents) {
    const qint64 whole = std::llabs(cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> centsOf(const QString& text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0 || text.size() - point != 3)
        return std::nullopt;
    bool okWhole = false, okPart = false;
    const qint64 whole = text.left(point).toLongLong(&okWhole);
    const qint64 part = text.mid(point + 1).toLongLong(&okPart);
    if (!okWhole || !okPart || part < 0)
        return std::nullopt;
    return text.startsWith(QLatin1Char('-')) ? whole * 100 - part : whole * 100 + part;
}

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
        r.chargeability = s.chargeability.isEmpty() ? QStringLiteral("I") : s.chargeability;
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<std::vector<VatRow>> vatRowsOfBytes(VatSide side, const QByteArray& bytes, const QString& name,
                                                  qint64 entry, QDate registered) {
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
    QByteArray out = tail.isEmpty() ? kHeader : tail.endsWith('\n') ? QByteArray() : QByteArray("\r\n");
    for (const VatRow& r : rows) {
        const bool mark = r.mark != VatMark::None;
        out += (r.side == VatSide::Sales ? "V," : "A,") + csvCell(r.file) + ',';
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
    if (index.open(QIODevice::ReadOnly) && index.size() > 0) {
        index.seek(index.size() - 1);
        return vatIndexLines(index.read(1), rows);
    }
    QSet<QString> own;
    for (const VatRow& r : rows)
        own.insert(r.file);
    const QStringList invoices = QDir(dir + QStringLiteral("Documenti_Allegati"))
                                     .entryList({QStringLiteral("*.xml"), QStringLiteral("*.p7m")}, QDir::Files);
    const bool earlier =
        std::any_of(invoices.begin(), invoices.end(), [&](const QString& name) { return !own.contains(name); });
    std::vector<VatRow> all;
    if (earlier)
        all.push_back(vatMarkOf(VatSide::Sales, QString(), VatMark::Incomplete));
    all.insert(all.end(), rows.begin(), rows.end());
    return vatIndexLines({}, all);
}

std::optional<VatRow> vatRowFrom(const QStringList& cells) {
    if (cells.size() < kCells)
        return std::nullopt;
    VatRow r;
    if (cells[0] == QLatin1String("V"))
        r.side = VatSide::Sales;
    else if (cells[0] == QLatin1String("A"))
        r.side = VatSide::Purchases;
    else
        return std::nullopt;
    r.file = cells[1];
    if (const QString& mark = cells[15]; !mark.isEmpty()) {
        if (mark == markText(VatMark::Rejected))
            r.mark = VatMark::Rejected;
        else if (mark == markText(VatMark::Replaced))
            r.mark = VatMark::Replaced;
        else if (mark == markText(VatMark::Incomplete))
            r.mark = VatMark::Incomplete;
        else
            return std::nullopt;
        return r;
    }
    bool ok = false;
    r.entry = cells[2].toLongLong(&ok);
    r.type = cells[3];
    r.number = cells[4];
    r.date = parseDateText(cells[5]);
    r.registered = parseDateText(cells[6]);
    r.party = cells[7];
    r.vat = cells[8];
    r.fiscalCode = cells[9];
    r.rate = cells[10];
    r.nature = cells[11];
    const std::optional<qint64> taxable = centsOf(cells[12]), tax = centsOf(cells[13]);
    r.chargeability = cells[14];
    if (!ok || !r.date.isValid() || !taxable || !tax)
        return std::nullopt;
    r.taxable = *taxable;
    r.tax = *tax;
    if (!r.registered.isValid())
        r.registered = r.date;
    return r;
}

} // namespace tallivo::einvoice
