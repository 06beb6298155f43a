/*
 * Builds the Italian texts of the yearly chart: its labels, tooltips, filter and empty-chart
 * sentences, the table under it, and the terminal's lines. Every amount goes through numberText,
 * which rounds half away from zero before the Italian locale writes it; euroText, signedEuro and
 * percentText are built on it. Filter sentences compare the two registers' filters as the reading
 * does, to decide whether one description covers both. Table rows and terminal lines share one
 * pattern: a lambda picks an amount out of a MonthTotals and is applied per period or month, then
 * to the total.
 */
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
    // Rounding to cents first lets the sign follow the shown value: 0,004 becomes 0 and gets no
    // plus, while a negative amount keeps the minus numberText writes.
    const double cents = amounts::roundHalfAway(amount, 2);
    return QStringLiteral("€ ") + (cents > 0 ? QStringLiteral("+") : QString()) + numberText(cents);
}

const MonthTotals& totalsOf(const YearFigures& f, ArchiveKind kind, bool previousYear) {
    return previousYear ? f.of(kind).previous : f.of(kind).year;
}

// "cliente \"rossi\", codice \"man\"", or nothing without filters.
QString filterWords(const Filters& filters, const QString& party) {
    QStringList parts;
    // The filter is shown trimmed, so blanks typed around it do not appear in the quotes.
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
    // Any blank filter maps to the same empty key, so "  " on receipts and "" on payments count as
    // the same filter.
    const auto key = [](const QString& s) { return trimmed(s).isEmpty() ? QString() : lists::lowerAZ(s); };
    return key(q.receipts.party) == key(q.payments.party) && key(q.receipts.code) == key(q.payments.code);
}

} // namespace

const QLocale& amountLocale() {
    // A function-local static: built on the first call, then the same object is returned each
    // time.
    static const QLocale locale(QLocale::Italian, QLocale::Italy);
    return locale;
}

QString chartTitle() {
    return QStringLiteral("Andamento dell'anno");
}

QString numberText(double value, int decimals) {
    const double rounded = amounts::roundHalfAway(value, decimals);
    // A value such as -0,001 rounds to -0.0; comparing with 0 replaces it by 0.0 so that "-0,00"
    // is never written.
    return amountLocale().toString(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

QString euroText(double amount) {
    return QStringLiteral("€ ") + numberText(amount);
}

QString shortMonth(int month) {
    // The first three letters of the full month name make the label under the bars.
    return monthName(month).left(3);
}

QString seriesName(ArchiveKind kind, int year) {
    return (kind == ArchiveKind::Incassi ? QStringLiteral("Incassi ") : QStringLiteral("Pagamenti ")) +
           QString::number(year);
}

QString differenceName(int year) {
    return QStringLiteral("Differenza progressiva ") + QString::number(year);
}

QString percentText(double now, double before) {
    // A change in per cent only against an amount there was.
    if (amounts::roundHalfAway(before, 2) == 0)
        return QString();
    // Dividing by the absolute value keeps the sign of the change equal to the sign of now -
    // before: now -50 against before -100 gives +50,0%. The percentage is rounded to one decimal
    // before the sign is chosen, so a change that shows as 0,0 gets no plus.
    const double percent = amounts::roundHalfAway((now - before) / std::abs(before) * 100, 1);
    return (percent > 0 ? QStringLiteral("+") : QString()) + numberText(percent, 1) + QLatin1Char('%');
}

QString barTip(const YearFigures& f, ArchiveKind kind, Period period, int index, bool previousYear) {
    const int year = previousYear ? f.year - 1 : f.year;
    const double amount = periodAmount(totalsOf(f, kind, previousYear), period, index);
    QString tip = periodName(period, index) + QLatin1Char(' ') + QString::number(year) + QStringLiteral(" - ") +
                  (kind == ArchiveKind::Incassi ? QStringLiteral("Incassi") : QStringLiteral("Pagamenti")) +
                  QLatin1Char('\n') + euroText(amount);
    // A bar of the year before has no earlier year to compare with, so its tip ends with its
    // amount.
    if (previousYear)
        return tip;
    const double before = periodAmount(totalsOf(f, kind, true), period, index);
    // A month is written in lower case after "Rispetto a"; a quarter follows "Rispetto al" as its
    // name stands, e.g. "Rispetto al 2° trimestre".
    tip += (period == Period::Month ? QStringLiteral("\nRispetto a ") + periodName(period, index).toLower()
                                    : QStringLiteral("\nRispetto al ") + periodName(period, index)) +
           QLatin1Char(' ') + QString::number(f.year - 1) + QStringLiteral(" (") + euroText(before) +
           QStringLiteral("): ") + signedEuro(amount - before);
    const QString percent = percentText(amount, before);
    if (!percent.isEmpty())
        tip += QStringLiteral(", ") + percent;
    return tip;
}

QString differenceTip(const YearFigures& f, Period period, int index) {
    return differenceName(f.year) +
           (period == Period::Month ? QStringLiteral(" a fine ") + periodName(period, index).toLower()
                                    : QStringLiteral(" alla fine del ") + periodName(period, index)) +
           QLatin1Char('\n') + euroText(periodCumulative(f, period, index));
}

QString filtersText(const YearQuery& q) {
    // Neither register narrowed: the figures hold every operation.
    if (!q.receipts.inUse() && !q.payments.inUse())
        return QStringLiteral("Senza filtri: tutti gli incassi e tutti i pagamenti");
    // The same filters on both registers are described once, with a party word covering customer
    // and supplier.
    if (sameFilters(q))
        return QStringLiteral("Incassi e pagamenti: ") + filterWords(q.receipts, QStringLiteral("cliente o fornitore"));
    // Otherwise each register's filters are described on their own, "tutti" standing for a
    // register without filters.
    return registerFilters(ArchiveKind::Incassi, q.receipts) + QStringLiteral(" - ") +
           registerFilters(ArchiveKind::Pagamenti, q.payments);
}

QString yearText(int year, bool previousYear) {
    return previousYear ? QStringLiteral("Anno %1 confrontato con il %2").arg(year).arg(year - 1)
                        : QStringLiteral("Anno %1").arg(year);
}

QString emptyText(const YearQuery& q) {
    const QString text = QStringLiteral("Nessun incasso e nessun pagamento nel %1").arg(q.year);
    if (!q.receipts.inUse() && !q.payments.inUse())
        return text;
    if (sameFilters(q))
        return text + QStringLiteral(" per ") + filterWords(q.receipts, QStringLiteral("cliente o fornitore"));
    return text + QStringLiteral(" con i filtri indicati");
}

QString cutText(double value) {
    return euroText(value);
}

QStringList tableHeader(int year, Period period) {
    return {period == Period::Month ? QStringLiteral("Mese") : QStringLiteral("Trimestre"),
            seriesName(ArchiveKind::Incassi, year),
            seriesName(ArchiveKind::Pagamenti, year),
            QStringLiteral("Differenza ") + QString::number(year),
            seriesName(ArchiveKind::Incassi, year - 1),
            seriesName(ArchiveKind::Pagamenti, year - 1),
            QStringLiteral("Differenza ") + QString::number(year - 1),
            QStringLiteral("Variazione")};
}

std::vector<QStringList> tableRows(const YearFigures& f, Period period) {
    std::vector<QStringList> out;
    const auto add = [&](const QString& label, const auto& pick) {
        // The change column compares the differences, receipts less payments, of the two years,
        // not either register alone.
        const double now = pick(f.receipts.year) - pick(f.payments.year);
        const double before = pick(f.receipts.previous) - pick(f.payments.previous);
        const QString change = percentText(now, before);
        // A dash fills the change column where percentText gives nothing, that is, where the year
        // before's difference rounds to zero.
        out.push_back({label, numberText(pick(f.receipts.year)), numberText(pick(f.payments.year)), numberText(now),
                       numberText(pick(f.receipts.previous)), numberText(pick(f.payments.previous)), numberText(before),
                       change.isEmpty() ? QStringLiteral("—") : change});
    };
    for (int i = 0; i < periodCount(period); ++i)
        add(periodName(period, i), [&](const MonthTotals& t) { return periodAmount(t, period, i); });
    // The total row takes each MonthTotals' own total, summed in file order, so it may differ in
    // its last bits from the period rows added up.
    add(QStringLiteral("Totale"), [](const MonthTotals& t) { return t.total; });
    return out;
}

namespace {

// The terminal's lines: a row a month and the total row, each amount written by `text`.
template <class Text> std::vector<QStringList> rows(const YearFigures& f, Text text) {
    std::vector<QStringList> out;
    const auto add = [&](const QString& label, const auto& pick) {
        out.push_back({label, text(pick(f.receipts.year)), text(pick(f.payments.year)),
                       text(pick(f.receipts.year) - pick(f.payments.year)), text(pick(f.receipts.previous)),
                       text(pick(f.payments.previous))});
    };
    // The terminal lists twelve months, whatever period the chart uses.
    for (int m = 0; m < 12; ++m)
        add(monthName(m), [m](const MonthTotals& t) { return t.months[std::size_t(m)]; });
    add(QStringLiteral("Totale"), [](const MonthTotals& t) { return t.total; });
    return out;
}

} // namespace

QStringList textLines(const YearFigures& f) {
    QStringList lines;
    // formatTotal writes each amount, and each row is joined with tabs into one line.
    for (const QStringList& row : rows(f, statements::formatTotal))
        lines.append(row.join(QLatin1Char('\t')));
    return lines;
}

} // namespace tallivo::charts
