/*
 * Validates the selection window's period and composes it into dd/mm/yyyy dates. It then runs the
 * register reading through readOperations and turns the results into the view's and the print's
 * texts. checkPeriod ends in checkDates, and only an Ok result carries the start and end that a
 * Query needs. Both runQuery forms share one reading and differ in whether lines are kept and
 * whether progress may stop it.
 */
#include "core/statements/Statement.h"

#include "core/base/DateText.h"
#include "core/base/Text.h"
#include "core/rules/Amounts.h"
#include "core/statements/OperationScan.h"

namespace tallivo::statements {
namespace {

const QString kValidDate =
    QStringLiteral("\n\r\n\rPer poter visualizzare il riepilogo è necessario indicare una data valida.");

// Builds a non-Ok result whose start and end stay empty.
PeriodCheck fail(PeriodCheck::Kind kind, const QString& message, const QString& focus) {
    PeriodCheck c;
    c.kind = kind;
    c.message = message;
    c.focus = focus;
    return c;
}

// The month name becomes two digits and the day is only trimmed, so ("5 ", "marzo", "2024") gives
// "5/03/2024". An unknown month gives an empty text.
QString compose(const QString& day, const QString& month, const QString& year) {
    const int n = monthNumber(month);
    if (n == 0)
        return {};
    return trimmed(day) + QLatin1Char('/') + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + QLatin1Char('/') +
           trimmed(year);
}

} // namespace

const QStringList& monthNames() {
    static const QStringList names = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                      "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    return names;
}

// Both sides are compared lower-cased and the input is trimmed, so "  MARZO " gives 3.
int monthNumber(const QString& text) {
    const QString wanted = trimmed(lists::lowerAZ(text));
    for (int i = 0; i < monthNames().size(); ++i)
        if (lists::lowerAZ(monthNames().at(i)) == wanted)
            return i + 1;
    return 0;
}

const QStringList& dayTexts() {
    // A function-local static, built once on the first call and shared by every later call.
    static const QStringList days = [] {
        QStringList d;
        for (int i = 1; i <= 31; ++i)
            d.append(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        return d;
    }();
    return days;
}

// The order fixes which message is shown. The year's length comes first, and the year is not
// trimmed, so " 2024" fails as five characters. Then the four boxes are checked in window order,
// and only then the dates.
PeriodCheck checkPeriod(const PeriodInput& in) {
    using K = PeriodCheck::Kind;
    if (in.year.size() != 4)
        return fail(K::Warning, kYearWarningText, QStringLiteral("txtAnno"));
    // Each entry pairs a box with the words put into the message and the control given the focus.
    // The references point into `in` and live only for this call.
    const struct {
        const QString& text;
        const char* what;
        const char* control;
    } boxes[] = {
        {in.startDay, "il giorno di inizio", "txtGiornoInizio"},
        {in.startMonth, "il mese di inizio", "txtMeseInizio"},
        {in.endDay, "il giorno di fine", "txtGiornoFine"},
        {in.endMonth, "il mese di fine", "txtMeseFine"},
    };
    for (const auto& box : boxes)
        if (trimmed(box.text).isEmpty())
            return fail(K::Warning,
                        QStringLiteral("Attenzione: indicare %1 intervallo selezionandolo dall'elenco a cascata.")
                            .arg(QLatin1String(box.what)),
                        QLatin1String(box.control));
    // Both dates take the same year, so a period never spans two years.
    return checkDates(compose(in.startDay, in.startMonth, in.year), compose(in.endDay, in.endMonth, in.year));
}

// The start is checked before the end, and existence before order. On success the texts are kept
// as given, neither trimmed nor reformatted.
PeriodCheck checkDates(const QString& start, const QString& end) {
    using K = PeriodCheck::Kind;
    const QDate from = parseDateText(start);
    if (!from.isValid())
        return fail(K::Plain,
                    QStringLiteral("Attenzione: la data ") + trimmed(start) +
                        QStringLiteral(" di inizio intervallo non esiste.") + kValidDate,
                    QStringLiteral("txtGiornoInizio"));
    const QDate to = parseDateText(end);
    if (!to.isValid())
        return fail(K::Plain,
                    QStringLiteral("Attenzione: la data ") + trimmed(end) +
                        QStringLiteral(" di fine intervallo non esiste.") + kValidDate,
                    QStringLiteral("txtGiornoFine"));
    // Equal dates pass, giving a one-day period. The empty focus leaves the focus where it is.
    if (from > to)
        return fail(K::Plain,
                    QStringLiteral("Attenzione: la data di fine intervallo (") + trimmed(end) +
                        QStringLiteral(") non può essere anteriore a quella di inizio intervallo (") + trimmed(start) +
                        QStringLiteral(").\n\r\n\rPer poter visualizzare il riepilogo è necessario indicare un "
                                       "intervallo di tempo valido."),
                    QString());
    PeriodCheck ok;
    ok.start = start;
    ok.end = end;
    return ok;
}

// The composer's fields go to readOperations as the fields it must read ahead for each line. The
// record count sizes the lines in advance. Without a progress function the reading is never
// stopped.
Statement runQuery(const ProgramFolder& folder, const Query& query, const ReadProgress& progress) {
    Statement s;
    const lists::LineComposer composer(query.kind);
    s.lines = lists::Lines(composer);
    // The yyyymmdd date that readOperations hands over is not used here.
    s.stopped = !readOperations(
        folder, query, composer.fields(), s, [&](qint64 count) { s.lines.reserve(count); },
        [&](qint64 number, const Record& record, int, double value) {
            s.lines.append(record, number);
            s.total += value;
        },
        [&](qint64 done, qint64 total) { return !progress || progress(done, total); });
    return s;
}

// No progress function is given, so `stopped` stays false, and the lines stay empty.
Statement runQuery(const ProgramFolder& folder, const Query& query, const OperationSink& each) {
    Statement s;
    readOperations(
        folder, query, lists::LineComposer(query.kind).fields(), s, [](qint64) {},
        [&](qint64 number, const Record& record, int, double value) {
            each(number, record);
            s.total += value;
        },
        [](qint64, qint64) { return true; });
    return s;
}

// readOperations stores only a caught ArchiveError in `failure`, so this single catch covers what
// it holds.
QString registerFailureText(const std::exception_ptr& failure) {
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const ArchiveError& e) {
        // The statement's own words for a register it cannot read; a cause the system names is said as such.
        return e.cause() == ArchiveError::Cause::Access ? kRegisterUnreadableText : e.userText();
    }
}

QString Statement::failureText() const {
    return registerFailureText(failure);
}

// The total is rounded half away from zero at four decimals before it is formatted, so the text
// matches the view and the print.
QString formatTotal(double total) {
    return amounts::twoDecimals(amounts::general(amounts::roundHalfAway(total, 4)));
}

// Three blanks on each side of "al".
QString periodText(const QString& start, const QString& end) {
    return QStringLiteral("Dal   ") + start + QStringLiteral("   al   ") + end;
}

// The lines come in their stored order, followed by the three footer lines. The footer trims the
// period and the total.
QStringList printedBody(ArchiveKind kind, const lists::Lines& lines, const QString& period, const QString& total) {
    QStringList body;
    for (const lists::ListEntry& e : lines)
        body.append(e.line);
    return body + printedFooter(kind, period, total);
}

QStringList printedFooter(ArchiveKind kind, const QString& period, const QString& total) {
    QStringList body;
    body.append(QStringLiteral("- - - - - - - - - - - - - - - -"));
    body.append(QStringLiteral("INTERVALLO SELEZIONATO:    ") + trimmed(period));
    // Five blanks on the expense side put the amounts under each other.
    body.append((kind == ArchiveKind::Incassi ? QStringLiteral("TOTALE IMPORTI INCASSATI:  € ")
                                              : QStringLiteral("TOTALE IMPORTI PAGATI:     € ")) +
                trimmed(total));
    return body;
}

namespace {

// The numbers are joined with ", " in the order given. `which` starts with a blank, so the empty
// text yields "del registro contengono". For example, {3, 17} with " degli incassi" names "schede
// n. 3, 17".
QString unreadableText(const std::vector<qint64>& numbers, const QString& which) {
    QStringList list;
    for (qint64 n : numbers)
        list.append(QString::number(n));
    return QStringLiteral("Attenzione: alcune operazioni del registro") + which +
           QStringLiteral(" contengono una data o un importo non validi e non sono state incluse nel riepilogo "
                          "(schede n. ") +
           list.join(QStringLiteral(", ")) + QStringLiteral(").");
}

} // namespace

QString unreadableWarning(const std::vector<qint64>& numbers) {
    return unreadableText(numbers, QString());
}

QString unreadableWarning(const std::vector<qint64>& numbers, ArchiveKind kind) {
    return unreadableText(numbers, kind == ArchiveKind::Incassi ? QStringLiteral(" degli incassi")
                                                                : QStringLiteral(" dei pagamenti"));
}

} // namespace tallivo::statements
