#pragma once

#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tallivo::charts {

// A register's filters as the statement takes them: as typed, lower-cased when compared, blank ones imposing
// nothing.
struct Filters {
    QString party;
    QString code;
    bool inUse() const;
};

// A calendar year and the filters of each register.
struct YearQuery {
    int year = 0;
    Filters receipts;
    Filters payments;
    // The same filters on both registers, as the window and the terminal take them: receipts less payments means
    // something only when both registers are narrowed alike.
    static YearQuery both(int year, const Filters& filters) { return {year, filters, filters}; }
};

// The amounts due of one register dated in one year, month by month from January.
struct MonthTotals {
    std::array<double, 12> months{};
    // Summed in file order, as the statement of the whole year sums it: the sum of the months may differ from it
    // in its last bits.
    double total = 0;
};

struct RegisterYear {
    MonthTotals year;     // the year asked for
    MonthTotals previous; // the year before it
    // Records left out because their date or amount does not read, as the statement over both years names them.
    std::vector<qint64> unreadable;
};

struct YearFigures {
    int year = 0;
    RegisterYear receipts;
    RegisterYear payments;
    // Why a register could not be read, if one could not: then the figures are not whole.
    std::exception_ptr failure; // its ArchiveError
    // The progress function asked to stop: the figures are not whole.
    bool stopped = false;

    bool failed() const { return bool(failure); }
    QString failureText() const;
    const RegisterYear& of(ArchiveKind kind) const { return kind == ArchiveKind::Incassi ? receipts : payments; }
    // Receipts less payments in a month of the year (0 to 11), and the same summed from January to it.
    double difference(int month) const;
    double cumulative(int month) const;
};

// Told the records read of both registers and the records of both now and then; false stops the reading.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The year month by month: each register read once, in one pass by the statement's own reading, which gives the
// year and the year before by the date of each operation. A register that cannot be read ends the query.
YearFigures runYearQuery(const ProgramFolder& folder, const YearQuery& query, const Progress& progress = {});

// The statement's warning for each register that has records left out, naming the register; none when no record
// was.
QStringList unreadableWarnings(const YearFigures& figures);

// The year as typed in a window or on the command line: four digits, 0001 to 9999; nothing otherwise.
std::optional<int> yearOf(const QString& text);

} // namespace tallivo::charts
