#include "core/charts/YearText.h"

#include "core/base/InputFile.h"
#include "core/base/Text.h"
#include "core/lists/Lines.h"
#include "core/rules/Amounts.h"
#include "core/statements/Statement.h"

#include <cmath>

namespace tallivo::charts {
namespace {

QString monthName(int month) {
    return statements::monthNames().at(month);
}

// "€ +134,00": the sign said also when positive.
QString signedEuro(double amount) {
    const double cents = amounts::roundHalfAway(amount, 2);
    return QStringLiteral("€ ") + (cents > 0 ? QStringLiteral("+") : QString()) + numberText(cents);
}

const MonthTotals& totalsOf(const YearFigures& f, ArchiveKind kind, bool previousYear) {
    return previousYear ? f.of(kind).previous : f.of(kind).year;
}

// "cliente \"rossi\", codice \"man\"", or nothing without filters.
QString filterWords(const Filters& filters, const QString& party) {
    QStringList parts;
    if (!trimmed(filters.party).isEmpty())
        parts.append(party + QStringLiteral(" \"") + echoed(trimmed(filters.party)) + QLatin1Char('"'));
    if (!trimmed(filters.code).isEmpty())
        parts.append(QStringLiteral("codice \"") + echoed(trimmed(filters.code)) + QLatin1Char('"'));
    return parts.join(QStringLiteral(", "));
}

QString registerFilters(ArchiveKind kind, const Filters& filters) {
    const QString words =
        filterWords(filters, kind == ArchiveKind::Incassi ? QStringLiteral("cliente") : QStringLiteral("fornitore"));
    return (kind == ArchiveKind::Incassi ? QStringLiteral("Incassi: ") : QStringLiteral("Pagamenti: ")) +
           (words.isEmpty() ? QStringLiteral("tutti") : words);
}

// The same filters as the statement compares them: lower-cased, a blank one imposing nothing.
bool sameFilters(const YearQuery& q) {
    const auto key = [](const QString& s) { return trimmed(s).isEmpty() ? QString() : lists::lowerAZ(s); };
    return key(q.receipts.party) == key(q.payments.party) && key(q.receipts.code) == key(q.payments.code);
}

} // namespace

const QLocale& amountLocale() {
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

QString chartTitle() {
    return QStringLiteral("Andamento dell'anno");
}

QString numberText(double value, int decimals) {
    const double rounded = amounts::roundHalfAway(value, decimals);
    return amountLocale().toString(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

QString euroText(double amount) {
    return QStringLiteral("€ ") + numberText(amount);
}

QString shortMonth(int month) {
    return monthName(month).left(3);
}

QString seriesName(ArchiveKind kind, int year) {
    return (kind == ArchiveKind::Incassi ? QStringLiteral("Incassi ") : QStringLiteral("Pagamenti ")) +
           QString::number(year);
}

QString differenceName(int year) {
    return QStringLiteral("Differenza progressiva ") + QString::number(year);
}

QString barTip(const YearFigures& f, ArchiveKind kind, int month, bool previousYear) {
    const int year = previousYear ? f.year - 1 : f.year;
    const double amount = totalsOf(f, kind, previousYear).months[std::size_t(month)];
    QString tip = monthName(month) + QLatin1Char(' ') + QString::number(year) + QStringLiteral(" - ") +
                  (kind == ArchiveKind::Incassi ? QStringLiteral("Incassi") : QStringLiteral("Pagamenti")) +
                  QLatin1Char('\n') + euroText(amount);
    if (previousYear)
        return tip;
    const double before = totalsOf(f, kind, true).months[std::size_t(month)];
    tip += QStringLiteral("\nRispetto a ") + monthName(month).toLower() + QLatin1Char(' ') +
           QString::number(f.year - 1) + QStringLiteral(" (") + euroText(before) + QStringLiteral("): ") +
           signedEuro(amount - before);
    // A change in per cent only against an amount there was.
    if (amounts::roundHalfAway(before, 2) != 0) {
        const double percent = amounts::roundHalfAway((amount - before) / std::abs(before) * 100, 1);
        tip += QStringLiteral(", ") + (percent > 0 ? QStringLiteral("+") : QString()) + numberText(percent, 1) +
               QLatin1Char('%');
    }
    return tip;
}

QString differenceTip(const YearFigures& f, int month) {
    return differenceName(f.year) + QStringLiteral(" a fine ") + monthName(month).toLower() + QLatin1Char('\n') +
           euroText(f.cumulative(month));
}

QString filtersText(const YearQuery& q) {
    if (!q.receipts.inUse() && !q.payments.inUse())
        return QStringLiteral("Senza filtri: tutti gli incassi e tutti i pagamenti");
    if (sameFilters(q))
        return QStringLiteral("Incassi e pagamenti: ") + filterWords(q.receipts, QStringLiteral("cliente o fornitore"));
    return registerFilters(ArchiveKind::Incassi, q.receipts) + QStringLiteral(" - ") +
           registerFilters(ArchiveKind::Pagamenti, q.payments);
}

QString yearText(int year) {
    return QStringLiteral("Anno %1 confrontato con il %2").arg(year).arg(year - 1);
}

QStringList tableHeader(int year) {
    return {QStringLiteral("Mese"),
            seriesName(ArchiveKind::Incassi, year),
            seriesName(ArchiveKind::Pagamenti, year),
            QStringLiteral("Differenza ") + QString::number(year),
            seriesName(ArchiveKind::Incassi, year - 1),
            seriesName(ArchiveKind::Pagamenti, year - 1)};
}

namespace {

// A row a month and the total row, each amount written by `text`.
template <class Text> std::vector<QStringList> rows(const YearFigures& f, Text text) {
    std::vector<QStringList> out;
    const auto add = [&](const QString& label, const auto& pick) {
        out.push_back({label, text(pick(f.receipts.year)), text(pick(f.payments.year)),
                       text(pick(f.receipts.year) - pick(f.payments.year)), text(pick(f.receipts.previous)),
                       text(pick(f.payments.previous))});
    };
    for (int m = 0; m < 12; ++m)
        add(monthName(m), [m](const MonthTotals& t) { return t.months[std::size_t(m)]; });
    add(QStringLiteral("Totale"), [](const MonthTotals& t) { return t.total; });
    return out;
}

} // namespace

std::vector<QStringList> tableRows(const YearFigures& f) {
    return rows(f, [](double v) { return numberText(v); });
}

QStringList textLines(const YearFigures& f) {
    QStringList lines;
    for (const QStringList& row : rows(f, statements::formatTotal))
        lines.append(row.join(QLatin1Char('\t')));
    return lines;
}

} // namespace tallivo::charts
