#include "core/vat/VatRegister.h"

#include "core/base/DateText.h"

#include <algorithm>

namespace tallivo::vat {
namespace {

QDate dateOf(VatSide side, const IndexedInvoice& i) {
    return side == VatSide::Sales ? i.date : i.registered;
}

// Rates from the highest, then natures in their order.
bool columnBefore(const QString& a, const QString& b) {
    const bool natureA = a.startsWith(QLatin1Char('N')), natureB = b.startsWith(QLatin1Char('N'));
    if (natureA != natureB)
        return natureB;
    if (natureA)
        return a < b;
    return QString(a).chopped(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() >
           QString(b).chopped(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

QString idOf(const IndexedInvoice& i) {
    return i.vat.isEmpty() ? i.fiscalCode : i.vat;
}

} // namespace

QString centsText(qint64 cents) {
    const qint64 whole = cents < 0 ? -cents : cents;
    QString units = QString::number(whole / 100);
    for (qsizetype at = units.size() - 3; at > 0; at -= 3)
        units.insert(at, QLatin1Char('.'));
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString(), units)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString registerTitle(VatSide side) {
    return side == VatSide::Sales ? QStringLiteral("Registro IVA vendite") : QStringLiteral("Registro IVA acquisti");
}

VatRegister readRegister(const ProgramFolder& folder, VatSide side, QDate from, QDate to) {
    VatRegister reg;
    reg.side = side;
    reg.from = from;
    reg.to = to;
    // The year's invoices up to the period's end: the numbering starts on 1 January.
    const QDate yearStart(from.year(), 1, 1);
    IndexRead read = readVatIndex(folder, [&](VatSide s, QDate date, QDate registered) {
        const QDate d = side == VatSide::Sales ? date : registered;
        if (s != side || d < yearStart || d > to)
            return Take::Nothing;
        // Before the period only counted, for the numbering.
        return d < from ? Take::Figures : Take::Whole;
    });
    reg.indexPresent = read.present;
    reg.warnings = indexWarnings(read);
    std::vector<IndexedInvoice>& invoices = read.invoices;
    // The index takes invoices as they come, mostly in order of date already: sorted only when not.
    const auto before = [&](const IndexedInvoice& a, const IndexedInvoice& b) {
        return dateOf(side, a) < dateOf(side, b);
    };
    if (!std::is_sorted(invoices.begin(), invoices.end(), before))
        std::stable_sort(invoices.begin(), invoices.end(), before);
    int progressive = 0, year = 0;
    for (IndexedInvoice& i : invoices) {
        const QDate d = dateOf(side, i);
        if (d.year() != year) {
            year = d.year();
            progressive = 0;
        }
        ++progressive;
        if (d < from)
            continue;
        RegisterLine line{progressive, std::move(i)};
        // What the supplier invoiced without tax under reverse charge is listed apart, its tax not counted.
        std::vector<VatAmount>& amounts = line.invoice.amounts;
        if (side == VatSide::Purchases &&
            std::any_of(amounts.begin(), amounts.end(), [](const VatAmount& a) { return a.reverseCharge(); })) {
            RegisterLine integrated{progressive, line.invoice};
            integrated.invoice.amounts.clear();
            for (const VatAmount& a : amounts)
                if (a.reverseCharge())
                    integrated.invoice.amounts.push_back(a);
            std::erase_if(amounts, [](const VatAmount& a) { return a.reverseCharge(); });
            reg.toIntegrate.push_back(std::move(integrated));
        }
        for (const VatAmount& a : line.invoice.amounts) {
            // A handful of columns: looked for one by one.
            auto t = std::find_if(reg.totals.begin(), reg.totals.end(),
                                  [&](const ColumnTotal& c) { return c.column == a.column; });
            if (t == reg.totals.end())
                t = reg.totals.insert(reg.totals.end(), ColumnTotal{a.column, 0, 0});
            t->taxable += a.taxable;
            t->tax += a.tax;
            reg.total += a.taxable + a.tax;
        }
        if (!line.invoice.amounts.empty())
            reg.lines.push_back(std::move(line));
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
    for (const RegisterLine& line : r.lines)
        t.rows.push_back(registerRow(r, line));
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
