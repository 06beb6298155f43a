#include "core/vat/VatRegister.h"

#include "core/base/DateText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tallivo::vat {
namespace {

// Rates from the highest, then natures in their order; rates alike in value (spellings of an index edited by hand)
// by their text, so that the order never depends on where each was met first.
bool columnBefore(const QString& a, const QString& b) {
    const bool natureA = a.startsWith(QLatin1Char('N')), natureB = b.startsWith(QLatin1Char('N'));
    if (natureA != natureB)
        return natureB;
    if (natureA)
        return a < b;
    const auto rate = [](const QString& column) {
        const double r = QString(column).chopped(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        return std::isnan(r) ? 0.0 : r; // "nan%" would leave the order undefined
    };
    const double rateA = rate(a), rateB = rate(b);
    return rateA != rateB ? rateA > rateB : a < b;
}

QString idOf(const IndexedInvoice& i) {
    return i.vat.isEmpty() ? i.fiscalCode : i.vat;
}

} // namespace

QString centsText(qint64 cents) {
    // Made by hand from the end: a register of a year makes hundreds of thousands of them.
    char text[32];
    char* const end = text + sizeof text;
    char* at = end;
    quint64 whole = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    *--at = char('0' + whole % 10);
    whole /= 10;
    *--at = char('0' + whole % 10);
    whole /= 10;
    *--at = ',';
    for (int n = 0; n == 0 || whole > 0; ++n, whole /= 10) {
        if (n > 0 && n % 3 == 0)
            *--at = '.';
        *--at = char('0' + whole % 10);
    }
    if (cents < 0)
        *--at = '-';
    return QString::fromLatin1(at, end - at);
}

QString registerTitle(VatSide side) {
    return side == VatSide::Sales ? QStringLiteral("Registro IVA vendite") : QStringLiteral("Registro IVA acquisti");
}

VatRegister readRegister(const ProgramFolder& folder, VatSide side, QDate from, QDate to) {
    VatRegister reg;
    reg.side = side;
    reg.from = from;
    reg.to = to;
    // The year's invoices up to the period's end, the period's counted: the numbering starts on 1 January. Each is
    // kept as where it begins, its day and what it holds; its texts are read again only when its line is shown.
    const int yearStart = dayOf(from.year(), 1, 1), first = dayOf(from), last = dayOf(to);
    struct Found {
        qint64 at = 0;
        int day = 0;
        std::size_t file = 0; // the file's hash, to find the marked ones
        bool inPeriod = false;
        bool counted = false; // amounts in the register's columns
        bool reverse = false; // amounts under reverse charge
    };
    struct Sum {
        qint64 taxable = 0, tax = 0;
        int amounts = 0;
    };
    // What a part of the scan found, joined in the index's order once every part is read.
    struct alignas(kPartApart) Part {
        std::vector<Found> found;
        std::vector<Sum> sums; // by the column's place in the scan, room made for many: apart from the other part's
        bool taking = false;
        void add(int column, qint64 taxable, qint64 tax, int amounts) {
            if (sums.size() <= std::size_t(column))
                sums.resize(std::size_t(column) + 1);
            Sum& s = sums[std::size_t(column)];
            s.taxable += taxable;
            s.tax += tax;
            s.amounts += amounts;
        }
    };
    std::array<Part, kScanParts> parts;
    for (Part& part : parts)
        part.sums.reserve(64);
    const IndexScan scan = scanVatIndex(
        folder,
        [&](int p) -> LineSink {
            return [&, &part = parts[std::size_t(p)]](const ScannedLine& l) {
                // Asked again on each line of an invoice not taken: its lines may differ in their dates (edited by
                // hand), and one taken on a later line is read from there.
                if (l.first || !part.taking) {
                    const int d = side == VatSide::Sales ? l.date : l.registered;
                    part.taking = l.side == side && d >= yearStart && d <= last;
                    if (part.taking)
                        part.found.push_back(
                            {l.first ? l.at : l.lineAt, d, fileHash(l.file), d >= first, false, false});
                }
                if (!part.taking)
                    return;
                Found& f = part.found.back();
                // What the supplier invoiced without tax under reverse charge is listed apart, its tax not counted.
                if (side == VatSide::Purchases && l.reverseCharge) {
                    f.reverse = true;
                    return;
                }
                f.counted = true;
                if (f.inPeriod)
                    part.add(l.column, l.taxable, l.tax, 1);
            };
        },
        side);
    Part& all = parts[0];
    for (int p = 1; p < scan.parts; ++p) {
        Part& more = parts[std::size_t(p)];
        all.found.insert(all.found.end(), more.found.begin(), more.found.end());
        for (std::size_t c = 0; c < more.sums.size(); ++c)
            all.add(int(c), more.sums[c].taxable, more.sums[c].tax, more.sums[c].amounts);
    }
    std::vector<Found>& found = all.found;
    std::vector<Sum>& sums = all.sums;
    reg.indexPresent = scan.present;
    reg.warnings = indexWarnings(scan);
    reg.index = scan.index;
    // A rejected or replaced invoice counts nowhere: its mark comes after it.
    if (side == VatSide::Sales && !scan.marked.isEmpty())
        std::erase_if(found, [&](const Found& f) {
            const std::optional<IndexedInvoice> i = scan.markedAt(f.file, f.at);
            if (i && f.inPeriod)
                for (const VatAmount& a : i->amounts)
                    if (const qsizetype column = scan.columns.indexOf(a.column); column >= 0)
                        all.add(int(column), -a.taxable, -a.tax, -1);
            return i.has_value();
        });
    // The index takes invoices as they come, mostly in order of date already: sorted only when not.
    const auto before = [](const Found& a, const Found& b) { return a.day < b.day; };
    if (!std::is_sorted(found.begin(), found.end(), before))
        std::stable_sort(found.begin(), found.end(), before);
    int progressive = 0, year = 0;
    for (const Found& f : found) {
        const int y = f.day / 10000;
        if (y != year) {
            year = y;
            progressive = 0;
        }
        ++progressive;
        if (!f.inPeriod)
            continue;
        if (f.counted)
            reg.lines.push_back({f.at, progressive});
        if (f.reverse)
            if (std::optional<IndexedInvoice> i = scan.index->invoiceAt(f.at)) {
                std::erase_if(i->amounts, [](const VatAmount& a) { return !a.reverseCharge(); });
                reg.toIntegrate.push_back({progressive, std::move(*i)});
            }
    }
    // A column by its name: two spellings of one rate ("22.00", "22.0" in an index edited by hand) are one column.
    std::vector<std::pair<ColumnTotal, int>> named;
    for (std::size_t c = 0; c < sums.size(); ++c) {
        const QString name = scan.columns.at(qsizetype(c));
        auto t = std::find_if(named.begin(), named.end(), [&](const auto& n) { return n.first.column == name; });
        if (t == named.end())
            t = named.insert(named.end(), {ColumnTotal{name, 0, 0}, 0});
        t->first.taxable += sums[c].taxable;
        t->first.tax += sums[c].tax;
        t->second += sums[c].amounts;
    }
    for (const auto& [t, amounts] : named)
        if (amounts > 0) {
            reg.totals.push_back(t);
            reg.total += t.taxable + t.tax;
        }
    std::sort(reg.totals.begin(), reg.totals.end(),
              [](const ColumnTotal& a, const ColumnTotal& b) { return columnBefore(a.column, b.column); });
    if (!reg.toIntegrate.empty())
        reg.warnings.append(QStringLiteral("%1 fatture di acquisto in inversione contabile (N6) sono da integrare con "
                                           "l'IVA e da annotare anche nel registro delle vendite: la loro imposta "
                                           "non è conteggiata.")
                                .arg(reg.toIntegrate.size()));
    return reg;
}

std::optional<RegisterLine> registerLine(const VatRegister& r, IndexReader& reader, const LineRef& ref) {
    std::optional<IndexedInvoice> i = reader.invoiceAt(ref.at);
    if (!i)
        return std::nullopt;
    if (r.side == VatSide::Purchases)
        std::erase_if(i->amounts, [](const VatAmount& a) { return a.reverseCharge(); });
    return RegisterLine{ref.progressive, std::move(*i)};
}

void forEachLine(const VatRegister& r, const std::function<void(const RegisterLine&)>& each) {
    if (r.lines.empty())
        return;
    IndexReader reader(r.index);
    for (const LineRef& ref : r.lines)
        if (const std::optional<RegisterLine> line = registerLine(r, reader, ref))
            each(*line);
}

QStringList registerColumns(const VatRegister& r) {
    const bool sales = r.side == VatSide::Sales;
    QStringList heading =
        sales
            ? QStringList{QStringLiteral("N."),   QStringLiteral("Data"),    QStringLiteral("Numero"),
                          QStringLiteral("Tipo"), QStringLiteral("Cliente"), QStringLiteral("P. IVA / C.F.")}
            : QStringList{QStringLiteral("Prot."),        QStringLiteral("Registrazione"), QStringLiteral("Numero"),
                          QStringLiteral("Data"),         QStringLiteral("Tipo"),          QStringLiteral("Fornitore"),
                          QStringLiteral("P. IVA / C.F.")};
    for (const ColumnTotal& t : r.totals) {
        if (t.column.startsWith(QLatin1Char('N'))) {
            heading.append(t.column);
        } else {
            heading.append(QStringLiteral("Imponibile %1").arg(t.column));
            heading.append(sales ? QStringLiteral("IVA %1").arg(t.column)
                                 : QStringLiteral("IVA detraibile %1").arg(t.column));
        }
    }
    heading.append(QStringLiteral("Totale"));
    return heading;
}

QStringList registerRow(const VatRegister& r, const RegisterLine& line) {
    const IndexedInvoice& i = line.invoice;
    QStringList row =
        r.side == VatSide::Sales
            ? QStringList{QString::number(line.progressive), dateText(i.date), i.number, i.type, i.party, idOf(i)}
            : QStringList{QString::number(line.progressive),
                          dateText(i.registered),
                          i.number,
                          dateText(i.date),
                          i.type,
                          i.party,
                          idOf(i)};
    for (const ColumnTotal& c : r.totals) {
        qint64 taxable = 0, tax = 0;
        bool any = false;
        for (const VatAmount& a : i.amounts)
            if (a.column == c.column) {
                taxable += a.taxable;
                tax += a.tax;
                any = true;
            }
        row.append(any ? centsText(taxable) : QString());
        if (!c.column.startsWith(QLatin1Char('N')))
            row.append(any ? centsText(tax) : QString());
    }
    row.append(centsText(i.total()));
    return row;
}

VatTable registerTable(const VatRegister& r) {
    VatTable t{registerColumns(r), {}};
    t.rows.reserve(r.lines.size());
    forEachLine(r, [&](const RegisterLine& line) { t.rows.push_back(registerRow(r, line)); });
    return t;
}

VatTable totalsTable(const VatRegister& r) {
    VatTable t;
    t.heading = {QStringLiteral("Aliquota o natura"), QStringLiteral("Imponibile"),
                 r.side == VatSide::Sales ? QStringLiteral("IVA") : QStringLiteral("IVA detraibile")};
    qint64 taxable = 0, tax = 0;
    for (const ColumnTotal& c : r.totals) {
        t.rows.push_back({c.column, centsText(c.taxable), centsText(c.tax)});
        taxable += c.taxable;
        tax += c.tax;
    }
    t.rows.push_back({QStringLiteral("Totale"), centsText(taxable), centsText(tax)});
    return t;
}

VatTable integrationTable(const VatRegister& r) {
    VatTable t;
    t.heading = {QStringLiteral("Prot."),  QStringLiteral("Registrazione"), QStringLiteral("Numero"),
                 QStringLiteral("Data"),   QStringLiteral("Fornitore"),     QStringLiteral("P. IVA / C.F."),
                 QStringLiteral("Natura"), QStringLiteral("Imponibile"),    QStringLiteral("Stato")};
    for (const RegisterLine& line : r.toIntegrate)
        for (const VatAmount& a : line.invoice.amounts)
            t.rows.push_back({QString::number(line.progressive), dateText(line.invoice.registered), line.invoice.number,
                              dateText(line.invoice.date), line.invoice.party, idOf(line.invoice), a.nature,
                              centsText(a.taxable), QStringLiteral("da integrare")});
    return t;
}

} // namespace tallivo::vat
