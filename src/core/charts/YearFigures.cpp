/*
 * Fills month-by-month totals for a year and the year before from one read of each register,
 * receipts first, then payments. Every operation's value goes into one year's totals or the
 * other's by its date. Both reads share one progress count, and the query returns early, with
 * figures not whole, when a register fails or the progress function stops it. Around this sit the
 * month difference and running sum, the warnings for records left out, and the parser of a typed
 * year.
 */
#include "core/charts/YearFigures.h"

#include "core/base/Text.h"
#include "core/statements/OperationScan.h"

#include <QFileInfo>

namespace tallivo::charts {
namespace {

QString yearDate(const char* dayAndMonth, int year) {
    // The year is zero-padded to four digits, so year 5 gives "01/01/0005".
    return QLatin1String(dayAndMonth) + QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

// Records on disk, for the progress bar only: the reading counts them again under the lock.
qint64 recordsOnDisk(const ProgramFolder& folder, ArchiveKind kind) {
    const ArchiveInfo& info = archiveInfo(kind);
    // Whole records only: the integer division drops any trailing partial record.
    return QFileInfo(folder.file(info.fileName)).size() / info.layout.size();
}

} // namespace

bool Filters::inUse() const {
    return !trimmed(party).isEmpty() || !trimmed(code).isEmpty();
}

QString YearFigures::failureText() const {
    return statements::registerFailureText(failure);
}

double YearFigures::difference(int month) const {
    return receipts.year.months[std::size_t(month)] - payments.year.months[std::size_t(month)];
}

double YearFigures::cumulative(int month) const {
    double sum = 0;
    // Inclusive of the given month: cumulative(2) is the difference of January, February and March
    // added up.
    for (int m = 0; m <= month; ++m)
        sum += difference(m);
    return sum;
}

YearFigures runYearQuery(const ProgramFolder& folder, const YearQuery& query, const Progress& progress) {
    YearFigures f;
    f.year = query.year;
    // The statement over both years: what it would name as unreadable is named here too.
    const QString start = yearDate("01/01/", query.year - 1), end = yearDate("31/12/", query.year);
    const ArchiveKind kinds[] = {ArchiveKind::Incassi, ArchiveKind::Pagamenti};
    // The progress runs over both registers; one not yet opened is counted from its size until it is.
    qint64 counts[] = {recordsOnDisk(folder, kinds[0]), recordsOnDisk(folder, kinds[1])};
    qint64 before = 0;
    for (int i = 0; i < 2; ++i) {
        RegisterYear& r = i == 0 ? f.receipts : f.payments;
        const Filters& filters = i == 0 ? query.receipts : query.payments;
        statements::Statement s;
        const bool whole = statements::readOperations(
            folder, {kinds[i], start, end, filters.party, filters.code}, {}, s,
            [&](qint64 count) { counts[i] = count; },
            [&](qint64, const Record&, int when, double value) {
                // The date is read as yyyymmdd: 20250314 / 10000 is 2025, the asked year, and
                // 20250314 / 100 % 100 - 1 is 2, March. Any other year goes to previous, which
                // relies on the read range covering only the two years.
                MonthTotals& t = when / 10000 == query.year ? r.year : r.previous;
                t.months[std::size_t(when / 100 % 100 - 1)] += value;
                t.total += value;
            },
            [&](qint64 done, qint64) { return !progress || progress(before + done, counts[0] + counts[1]); });
        r.unreadable = std::move(s.unreadable);
        if (s.failed()) {
            f.failure = s.failure;
            return f;
        }
        // A read that is not whole, without a failure, means the progress function asked to stop.
        if (!whole) {
            f.stopped = true;
            return f;
        }
        before += counts[i];
    }
    return f;
}

QStringList unreadableWarnings(const YearFigures& f) {
    QStringList warnings;
    for (ArchiveKind kind : {ArchiveKind::Incassi, ArchiveKind::Pagamenti})
        if (!f.of(kind).unreadable.empty())
            warnings.append(statements::unreadableWarning(f.of(kind).unreadable, kind));
    return warnings;
}

std::optional<int> yearOf(const QString& text) {
    if (text.size() != 4)
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int year = text.toInt();
    // Four digits but "0000" is still refused, since no year 0 is accepted.
    if (year < 1)
        return std::nullopt;
    return year;
}

} // namespace tallivo::charts
