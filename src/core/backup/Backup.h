#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Failure.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace tallivo::backup {

// Backups live in the program folder, one folder a day: Backup/AAAA-MM-GG, holding the four archives (those
// that exist) and the password store as they were before the first write of that day.

QString backupFolder(const ProgramFolder& folder); // "…/Backup/"
QString dayName(QDate day);                        // "2026-12-13"

// A backup that could not be made or put back; its text says why, in Italian.
class BackupError : public Failure {
public:
    explicit BackupError(QString text) : Failure(lcBackup(), text), m_text(std::move(text)) {}
    QString userText() const override { return m_text; }

private:
    QString m_text;
};

// Makes the backup of `day`: every archive copied under its own shared lock (so that no copy holds a torn
// record), into a temporary folder renamed to Backup/AAAA-MM-GG once complete, so that a half-made backup
// is never taken for a whole one. An existing backup of that day is replaced only when `replace`. Then the
// retention removes the backups no longer kept. Throws BackupError or ArchiveError (an archive another copy
// holds past the wait).
void makeBackup(const ProgramFolder& folder, QDate day, bool replace);

// The days that have a backup, newest first: only folders named AAAA-MM-GG count.
std::vector<QDate> backups(const ProgramFolder& folder);

// The backups that retention removes from `days` (any order): kept are the newest of each of the 7 latest
// days, of each of the 4 latest ISO weeks and of each of the 12 latest months that have one.
std::vector<QDate> expired(std::vector<QDate> days);

// Puts the backup of `day` back: first the current files are saved as a backup of their own
// (Backup/AAAA-MM-GG_prima-del-ripristino-HHMMSS, kept until removed by hand), then each archive is
// rewritten under its exclusive lock, all four locks held at once, and the password store replaced. While
// another copy of the program holds an archive, nothing changes (ArchiveError, Busy). Returns the folder the
// current files were saved in.
QString restore(const ProgramFolder& folder, QDate day, const QDateTime& now);

// The write hook of both programs: before the first write of each calendar day, that day's backup. A backup
// that cannot be made is said once a run through `warn` and never stops the write.
class DailyBackup : public WriteHook {
public:
    DailyBackup(std::function<QDate()> today, std::function<void(const QString&)> warn);
    void beforeWrite(const ProgramFolder& folder) override;

private:
    std::function<QDate()> m_today;
    std::function<void(const QString&)> m_warn;
    QDate m_done; // the day whose backup is known to be there
    bool m_warned = false;
    bool m_running = false;
};

// The warning of a backup that could not be made.
QString warningText(const QString& cause);

} // namespace tallivo::backup
