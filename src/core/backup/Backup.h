#pragma once

#include "core/archive/Archive.h"
#include "core/base/Failure.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace tallivo::backup {

// Backups live in the program folder, one folder a day: Backup/AAAA-MM-GG, holding the four archives (those
// that exist), the password store as they were before the first write of that day, and a manifest of them.
// When the day's name is taken by something that is not a folder (a link), the backup goes under the first
// free AAAA-MM-GG_N instead.

QString backupFolder(const ProgramFolder& folder); // "…/Backup/"
QString dayName(QDate day);                        // "2026-12-13"
QString dayText(QDate day);                        // "13/12/2026"

// A backup that could not be made, checked or put back; its text says why, in Italian. A backup found damaged
// is refused (FailureKind::Refused); any other failure is one of the disk or the folder.
class BackupError : public Failure {
public:
    explicit BackupError(QString text, FailureKind kind = FailureKind::Unusable)
        : Failure(lcBackup(), text), m_text(std::move(text)), m_kind(kind) {}
    QString userText() const override { return m_text; }
    FailureKind kind() const override { return m_kind; }

private:
    QString m_text;
    FailureKind m_kind;
};

// One backup folder: its day, its name and where it is.
struct Entry {
    QDate day;
    QString path; // ending with a separator
    QString name; // "2026-12-13", "2026-12-13_2", "2026-12-13_prima-del-ripristino-090507"
    // What a restore replaced, saved at that moment: a backup like the others, but not the day's.
    bool beforeRestore = false;
    // "del 13/12/2026", "del 13/12/2026 (prima del ripristino delle 09:05:07)": for the messages.
    QString described() const;
};

// The backups, newest first: only real folders named AAAA-MM-GG (or AAAA-MM-GG_N, or a copy saved before a
// restore, AAAA-MM-GG_prima-del-ripristino-HHMMSS[_N]), never links.
std::vector<Entry> entries(const ProgramFolder& folder);
// The days that have a day's backup, newest first.
std::vector<QDate> backups(const ProgramFolder& folder);
// The backup a user names: a folder name that entries() lists, or a day (AAAA-MM-GG) for that day's backup.
std::optional<Entry> findBackup(const ProgramFolder& folder, const QString& name);

// Told the bytes of the archives copied and the bytes to copy in all, as the copy goes.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// Makes the backup of `day` (today): every archive copied under its own shared lock (so that no copy holds a
// torn record), with its size and SHA-256 in the manifest, into a temporary folder renamed once complete, so
// that a half-made backup is never taken for a whole one. An existing backup of that day is replaced only when
// `replace`. Then the retention removes the backups no longer kept. Returns the backup's folder, which exists;
// `warn` hears what the user should know (a name taken by a link, backups dated after today). Throws
// BackupError, or ArchiveError when an archive another copy holds past the wait. `progress` hears how far the
// copy is.
QString makeBackup(const ProgramFolder& folder, QDate day, bool replace,
                   const std::function<void(const QString&)>& warn = {}, const CopyProgress& progress = {});

// The backups that retention removes from `days` (any order), seen on `today`: kept are the newest of each of
// the 7 latest days, of each of the 4 latest ISO weeks and of each of the 12 latest months that have one, counting
// only days up to today. A backup dated after today (a clock set wrong for a while) is neither counted nor
// removed.
std::vector<QDate> expired(std::vector<QDate> days, QDate today);

// What a check of a backup found.
struct Check {
    enum class State { Verified, Unverifiable, Damaged, Unreadable };
    State state = State::Damaged;
    QString problem;                 // Damaged: the file and what is wrong with it; Unreadable: the file
    std::array<qint64, 4> records{}; // of each archive, in the order of ArchiveKind
    // "verificato", "non verificabile: …", "danneggiato: …", "non leggibile: …"
    QString text() const;
};

// Checks a backup folder against its manifest: every file a regular file, not a link, of the size and SHA-256
// the manifest gives, each archive a whole number of records. A backup made before manifests existed is checked
// for regular files and whole records only. Reads at most the size the manifest gives of each file.
Check check(const QString& backupPath);

// What a restore did.
struct Restored {
    QString saved;         // the folder the files it replaced were saved in
    bool verified = false; // false: the backup had no manifest to check it against
};

// Puts the backup of `day` back, all or nothing. The backup is checked first (see check()) and each of its
// files copied into a temporary file beside the file it will replace; only when every copy is whole and on disk
// are the archives locked, the current files saved as a backup of their own
// (Backup/AAAA-MM-GG_prima-del-ripristino-HHMMSS, a free name), and the copies renamed over them through a
// restore journal that the next access of either program completes should this process die. Interrupted
// before that (a signal, a full disk), it leaves the archives as they were and no copy behind. While another
// copy of the program holds an archive, nothing changes (ArchiveError, Busy). A damaged backup is refused
// (BackupError, a refusal) with nothing touched.
// A backup without a manifest (made before manifests existed) is restored only when it holds every archive the folder
// has, as a regular file of whole records: an empty or foreign folder would otherwise empty the archives; it is
// refused as incomplete, naming the first archive missing.
Restored restore(const ProgramFolder& folder, const Entry& backup, const QDateTime& now);
// The day's backup of `day`.
Restored restore(const ProgramFolder& folder, QDate day, const QDateTime& now);

// The write hook of both programs: before the first write of each calendar day, that day's backup. A backup
// that cannot be made is said once a run through `warn` and never stops the write. Writes may come from several
// threads (a window saves while an import runs beside it): one makes the backup, the others wait for it.
class DailyBackup : public WriteHook {
public:
    DailyBackup(std::function<QDate()> today, std::function<void(const QString&)> warn);
    void beforeWrite(const ProgramFolder& folder) override;
    // The same, telling `progress` how far the copy is when it makes the backup.
    void beforeWrite(const ProgramFolder& folder, const CopyProgress& progress);
    // Whether the next write would make the day's backup first (it was not tried today).
    bool due();

private:
    std::function<QDate()> m_today;
    std::function<void(const QString&)> m_warn;
    std::recursive_mutex m_mutex; // a backup's own writes come back here, on its thread
    QDate m_done;                 // the day whose backup is known to be there
    bool m_warned = false;
    bool m_running = false;
};

// The warning of a backup that could not be made.
QString warningText(const QString& cause);

} // namespace tallivo::backup
