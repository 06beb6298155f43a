#pragma once

#include <QLoggingCategory>
#include <QString>

// The diagnostics behind the user's short messages: what failed, where, and what the system said. Each
// subsystem writes to its own category; the log keeps what someone helping the user needs.
Q_DECLARE_LOGGING_CATEGORY(lcArchive)  // tallivo.archive: record files, journals, locks
Q_DECLARE_LOGGING_CATEGORY(lcOutput)   // tallivo.output: whole files written (spreadsheets, PDFs, settings)
Q_DECLARE_LOGGING_CATEGORY(lcBackup)   // tallivo.backup: backups and restores
Q_DECLARE_LOGGING_CATEGORY(lcEinvoice) // tallivo.einvoice: e-invoices read and written
Q_DECLARE_LOGGING_CATEGORY(lcReport)   // tallivo.report: the report engine
Q_DECLARE_LOGGING_CATEGORY(lcProgram)  // tallivo.program: start, folders, settings

namespace tallivo::diagnostics {

// The log of a program folder: Log/tallivo.log, and the one before it, tallivo.log.1, each at most this long.
inline constexpr qint64 kMaxLogBytes = 1 << 20;
QString logPath(const QString& programFolder);

// Sends the messages of the tallivo.* categories, from any thread, into the log of `programFolder` (when it
// is not empty) and, when `toStandardError`, to standard error as well. The toolkit's own messages go on to
// the handler before when `keepToolkitMessages`, else nowhere. A log that cannot be written (a read-only
// folder, a link at its name) is passed over: diagnostics never stop an action.
void install(const QString& programFolder, bool toStandardError, bool keepToolkitMessages);

} // namespace tallivo::diagnostics
