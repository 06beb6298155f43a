#include "core/statements/Statement.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/DateText.h"
#include "core/archive/Text.h"
#include "core/registers/Amounts.h"

namespace tallivo::statements {
namespace {

const QString kValidDate =
    QStringLiteral("\n\r\n\rPer poter visualizzare il riepilogo è necessario indicare una data valida.");

PeriodCheck fail(PeriodCheck::Kind kind, const QString& message, const QString& focus) {
    PeriodCheck c;
    c.kind = kind;
    c.message = message;
    c.focus = focus;
    return c;
}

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

int monthNumber(const QString& text) {
    const QString wanted = trimmed(lists::lowerAZ(text));
    for (int i = 0; i < monthNames().size(); ++i)
        if (lists::lowerAZ(monthNames().at(i)) == wanted)
            return i + 1;
    return 0;
}

const QStringList& dayTexts() {
    static const QStringList days = [] {
        QStringList d;
        for (int i = 1; i <= 31; ++i)
            d.append(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        return d;
    }();
    return days;
}

PeriodCheck checkPeriod(const PeriodInput& in) {
    using K = PeriodCheck::Kind;
    if (in.year.size() != 4)
        return fail(K::Warning, QStringLiteral("Attenzione: indicare l'anno solare utilizzando quattro cifre."),
                    QStringLiteral("txtAnno"));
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
    return checkDates(compose(in.startDay, in.startMonth, in.year), compose(in.endDay, in.endMonth, in.year));
}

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

namespace {

// One reading of the register under its lock: `begin` is told the count of records, `each` every selected
// operation with its number; the total, the unreadable records and a failure go into `s`.
template <class Begin, class Each>
void scan(const ProgramFolder& folder, const Query& query, Statement& s, Begin begin, Each each) {
    s.kind = query.kind;
    const RecordLayout& layout = archiveInfo(query.kind).layout;
    const int party = 2, code = layout.indexOf(u"Codice"), date = layout.indexOf(u"Data"),
              due = layout.indexOf(u"Dovuto");
    // A filter of blanks only is not in use and counts for nothing.
    const QString partyFilter = trimmed(query.party).isEmpty() ? QString() : lists::lowerAZ(query.party);
    const QString codeFilter = trimmed(query.code).isEmpty() ? QString() : lists::lowerAZ(query.code);
    const int from = dateKey(parseDateText(query.start)), to = dateKey(parseDateText(query.end));
    try {
        withArchive(folder, query.kind, Access::Read, [&](RecordFile& file) {
            Record record(layout);
            // What every record is looked at for, and the fields of its line.
            std::vector<int> looked = lists::LineComposer(query.kind).fields();
            looked.insert(looked.end(), {party, code, date, due});
            file.lookAhead(layout, looked);
            begin(file.count());
            while (!file.atEnd()) {
                file.readTransient(record);
                if (!partyFilter.isEmpty() && !lists::lowerAZ(record.text(party)).contains(partyFilter))
                    continue;
                if (!codeFilter.isEmpty() && !lists::lowerAZ(record.text(code)).contains(codeFilter))
                    continue;
                // Dates and amounts are read from the stored bytes: the query looks at every record.
                const QByteArrayView amount = record.trimmedView(due);
                if (amount.isEmpty())
                    continue;
                // In the query's own order: the date first, then the period, then the amount. A record is
                // named as unreadable only when it would otherwise have been in the statement.
                const int when = dateKey(record.trimmedView(date));
                if (when == 0) {
                    s.unreadable.push_back(file.position());
                    continue;
                }
                if (when < from || when > to)
                    continue;
                const std::optional<double> value = amounts::parse(amount);
                if (!value) {
                    s.unreadable.push_back(file.position());
                    continue;
                }
                each(file.position(), record);
                s.total += *value;
            }
        });
    } catch (const ArchiveError& e) {
        s.failure = e.cause();
        // The statement's own words for a register it cannot read; a cause the system names is said as such.
        s.failureMessage = e.cause() == ArchiveError::Cause::Access ? kRegisterUnreadableText : e.userText();
    }
}

} // namespace

Statement runQuery(const ProgramFolder& folder, const Query& query) {
    Statement s;
    s.lines = lists::Lines(lists::LineComposer(query.kind));
    scan(
        folder, query, s, [&](qint64 count) { s.lines.reserve(count); },
        [&](qint64 number, const Record& record) { s.lines.append(record, number); });
    return s;
}

Statement runQuery(const ProgramFolder& folder, const Query& query, const OperationSink& each) {
    Statement s;
    scan(
        folder, query, s, [](qint64) {}, each);
    return s;
}

QString Statement::failureText() const {
    return failureMessage.isEmpty() ? kRegisterUnreadableText : failureMessage;
}

QString formatTotal(double total) {
    return amounts::twoDecimals(amounts::general(amounts::roundHalfAway(total, 4)));
}

QString periodText(const QString& start, const QString& end) {
    return QStringLiteral("Dal   ") + start + QStringLiteral("   al   ") + end;
}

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

QString unreadableWarning(const std::vector<qint64>& numbers) {
    QStringList list;
    for (qint64 n : numbers)
        list.append(QString::number(n));
    return QStringLiteral("Attenzione: alcune operazioni del registro contengono una data o un importo non validi e "
                          "non sono state incluse nel riepilogo (schede n. ") +
           list.join(QStringLiteral(", ")) + QStringLiteral(").");
}

} // namespace tallivo::statements
