/*
 * Turns VAT registers and settlements into plain text lines and hands them to the list report,
 * which flows them over its monospaced pages. `tableLines` lays each table out in columns padded
 * to their widest cell. Cells shaped like amounts are padded on the left, so their commas line up.
 * The register and settlement lines stack their main table, any table listed apart and the
 * warnings, each block after a blank line. Both reports pass an indent of 0, so a wrapped line
 * goes on at the margin.
 */
#include "core/printing/VatPrint.h"

#include "core/base/DateText.h"
#include "core/printing/ListReports.h"

#include <QRegularExpression>

#include <algorithm>

namespace tallivo::vat {
namespace {

bool isAmount(const QString& cell) {
    // An amount here is an optional minus, digits and dots, a comma and exactly two decimals:
    // "1.220,00" and "-5,00" go to the right, while "5,1" or "22%" stay left-aligned.
    static const QRegularExpression amount(QStringLiteral("^-?[0-9.]+,[0-9]{2}$"));
    return amount.match(cell).hasMatch();
}

} // namespace

QStringList tableLines(const VatTable& table) {
    // One width per heading cell: a row cell beyond the heading's count is neither measured nor
    // printed, and a shorter row gets blanks for its missing cells, since value() gives an empty
    // string there.
    std::vector<qsizetype> widths(std::size_t(table.heading.size()), 0);
    const auto measure = [&](const QStringList& row) {
        for (qsizetype c = 0; c < row.size() && c < qsizetype(widths.size()); ++c)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], row[c].size());
    };
    measure(table.heading);
    for (const QStringList& row : table.rows)
        measure(row);
    const auto line = [&](const QStringList& row) {
        QStringList cells;
        for (qsizetype c = 0; c < qsizetype(widths.size()); ++c) {
            const QString cell = row.value(c);
            const int w = int(widths[std::size_t(c)]);
            cells.append(isAmount(cell) ? cell.rightJustified(w) : cell.leftJustified(w));
        }
        // Two blanks part the columns; the padding a left-justified last column leaves is then
        // dropped, so each line ends at its last character.
        QString text = cells.join(QStringLiteral("  "));
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    };
    QStringList lines{line(table.heading)};
    for (const QStringList& row : table.rows)
        lines.append(line(row));
    return lines;
}

QString registerHeading(const VatRegister& r) {
    return QStringLiteral("%1 dal %2 al %3").arg(registerTitle(r.side), dateText(r.from), dateText(r.to));
}

QString settlementHeading(const Settlement& s) {
    return QStringLiteral("Liquidazione IVA %1").arg(s.period.text());
}

QStringList registerLines(const VatRegister& r) {
    QStringList lines = tableLines(registerTable(r));
    lines << QString() << QStringLiteral("Totali del periodo") << tableLines(totalsTable(r));
    if (!r.toIntegrate.empty())
        lines << QString() << QStringLiteral("Fatture in inversione contabile da integrare")
              << tableLines(integrationTable(r));
    if (!r.warnings.isEmpty())
        lines << QString() << r.warnings;
    return lines;
}

QStringList settlementLines(const Settlement& s) {
    QStringList lines = tableLines(settlementTable(s));
    // Built once, both to see whether there is anything listed apart and to print it.
    const VatTable uncounted = uncountedTable(s);
    if (!uncounted.rows.empty())
        lines << QString() << QStringLiteral("Vendite la cui IVA non è conteggiata nel periodo")
              << tableLines(uncounted);
    if (!s.warnings.isEmpty())
        lines << QString() << s.warnings;
    return lines;
}

report::Report registerReport(const VatRegister& r) {
    return listReport(registerHeading(r), registerLines(r), 0);
}

report::Report settlementReport(const Settlement& s) {
    return listReport(settlementHeading(s), settlementLines(s), 0);
}

} // namespace tallivo::vat
