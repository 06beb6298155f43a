#pragma once

#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/lists/Lists.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace tallivo::statements {

// The month names of the selection windows' lists, "Gennaio" to "Dicembre".
const QStringList& monthNames();
// 1 to 12 for a month name (letters A to Z without regard to case, blanks around ignored); 0 otherwise.
int monthNumber(const QString& text);
// The day texts of the lists, "01" to "31".
const QStringList& dayTexts();

// What the selection window holds when the statement is asked for.
struct PeriodInput {
    QString year; // txtAnno as typed
    QString startDay, startMonth, endDay, endMonth;
};

// The outcome of the checks: the message to show (a warning or a plain message) and the control that
// takes the focus, or the composed period.
struct PeriodCheck {
    enum class Kind { Ok, Warning, Plain };
    Kind kind = Kind::Ok;
    QString message;
    QString focus; // "txtAnno", "txtGiornoInizio", ...; empty: the focus stays
    QString start; // dd/mm/yyyy
    QString end;
};

// The checks of the selection window, in their order; the first that fails is reported.
PeriodCheck checkPeriod(const PeriodInput& input);
// The checks of two composed dates (that they exist, that the end is not before the start), as
// tallivo-cli takes them.
PeriodCheck checkDates(const QString& start, const QString& end);

struct Query {
    ArchiveKind kind; // Incassi or Pagamenti
    QString start;    // dd/mm/yyyy, both ends included
    QString end;
    QString party; // filters as typed: lower-cased, not trimmed; blank ones impose nothing
    QString code;
};

struct Statement {
    ArchiveKind kind = ArchiveKind::Incassi;
    // The lines of the operations selected, in file order, with their numbers.
    lists::Lines lines;
    double total = 0;
    // Records left out because their date or amount does not read; the rest of the register is still read.
    std::vector<qint64> unreadable;
    // The ArchiveError that kept the register from being read, if one did: the lines read so far stay, the
    // total is not a total.
    std::exception_ptr failure;
    // The progress function asked to stop: the lines and the total are not the statement's.
    bool stopped = false;
    bool failed() const { return bool(failure); }
    // The message of the failure: the archive in use, or the register not accessible.
    QString failureText() const;
};

// Told the records read and the records in all now and then; false stops the reading.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// The operations of the register dated in the period, with an amount due, matching the filters.
Statement runQuery(const ProgramFolder& folder, const Query& query, const ReadProgress& progress = {});
// The same reading with each selected operation handed to `each` (its number and its record, in file order)
// rather than kept: the statement's lines stay empty, so memory does not grow with the register.
using OperationSink = std::function<void(qint64 number, const Record& record)>;
Statement runQuery(const ProgramFolder& folder, const Query& query, const OperationSink& each);

// The total as the view shows it once the register is read: rounded to four decimals, at least two.
QString formatTotal(double total);
// "Dal   dd/mm/yyyy   al   dd/mm/yyyy".
QString periodText(const QString& start, const QString& end);
// What the print puts under the title: the lines, a dashed line, the period line, the total line.
QStringList printedBody(ArchiveKind kind, const lists::Lines& lines, const QString& period, const QString& total);
// The three lines after the operations' lines: the dashed line, the period line, the total line.
QStringList printedFooter(ArchiveKind kind, const QString& period, const QString& total);
// The warning that names the records left out.
QString unreadableWarning(const std::vector<qint64>& numbers);
// The same warning naming the register too, for a reading of both registers.
QString unreadableWarning(const std::vector<qint64>& numbers, ArchiveKind kind);

inline const QString kRegisterUnreadableText =
    QStringLiteral("Attenzione: il file di archivio non risulta accessibile.");
// What a statement or a chart says of the ArchiveError that kept a register from being read: its own words
// for a register it cannot reach, the cause otherwise (another copy holding it, a damaged file). Empty for none.
QString registerFailureText(const std::exception_ptr& failure);
// The warning of a year that is not written with four digits.
inline const QString kYearWarningText = QStringLiteral("Attenzione: indicare l'anno solare utilizzando quattro cifre.");

} // namespace tallivo::statements
