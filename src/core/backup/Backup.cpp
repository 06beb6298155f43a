#include "core/backup/Backup.h"

#include "core/archive/ArchiveError.h"
#include "core/backup/BackupFiles.h"
#include "core/base/Hold.h"
#include "core/base/InputFile.h"
#include "core/base/SystemFile.h"
#include "core/shell/PasswordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallivo::backup {

using namespace detail;

namespace {

QString makingSays(const QString& cause) {
    return QStringLiteral("Attenzione: impossibile eseguire il salvataggio di sicurezza degli archivi: %1.").arg(cause);
}

const QString kBeforeRestore = QStringLiteral("_prima-del-ripristino-");

// "2026-12-13", "2026-12-13_2" or "2026-12-13_prima-del-ripristino-090507[_2]": the day of a backup folder's name,
// and whether the folder is a copy saved before a restore.
std::optional<std::pair<QDate, bool>> dayOf(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(_[1-9]\\d{0,3}|_prima-del-ripristino-\\d{6}(_[1-9]\\d{0,3})?)?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return std::pair{day, match.captured(2).startsWith(kBeforeRestore)};
}

// A real folder with nothing in it: what a mkdir left, never a backup, which holds at least its manifest.
bool isEmptyFolder(const QString& path) {
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool isRealFolder(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString ensureRoot(const ProgramFolder& folder, const Say& say) {
    const QString root = backupFolder(folder);
    struct stat st {};
    if (::lstat(QFile::encodeName(root.chopped(1)).constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            failWith(say, QStringLiteral("\"Backup\" nella cartella del programma non è una cartella"));
    } else if (::mkdir(QFile::encodeName(root.chopped(1)).constData(), 0700) == 0) {
        (void)::chmod(QFile::encodeName(root.chopped(1)).constData(), backupFolderMode(folder));
    } else if (errno != EEXIST) {
        failWithErrno(say, errno);
    }
    return root;
}

} // namespace

QString backupFolder(const ProgramFolder& folder) {
    return folder.file(QStringLiteral("Backup/"));
}

QString dayName(QDate day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dayText(QDate day) {
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString warningText(const QString& cause) {
    return cause + QStringLiteral("\r\n\r\nIl salvataggio dei dati prosegue comunque.");
}

QString Entry::described() const {
    if (!beforeRestore)
        return QStringLiteral("del %1").arg(dayText(day));
    const QString time = name.mid(name.indexOf(kBeforeRestore) + kBeforeRestore.size(), 6);
    return QStringLiteral("del %1 (prima del ripristino delle %2:%3:%4)")
        .arg(dayText(day), time.left(2), time.mid(2, 2), time.mid(4, 2));
}

std::vector<Entry> entries(const ProgramFolder& folder) {
    std::vector<Entry> list;
    const QDir root(backupFolder(folder));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (const auto day = dayOf(name))
            list.push_back({day->first, root.filePath(name) + QLatin1Char('/'), name, day->second});
    // Newest first; of one day, the day's backups before the copies saved before a restore, and of those the folder
    // made last (the highest number) first.
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        if (a.day != b.day)
            return a.day > b.day;
        if (a.beforeRestore != b.beforeRestore)
            return !a.beforeRestore;
        return a.name.size() != b.name.size() ? a.name.size() > b.name.size() : a.name > b.name;
    });
    return list;
}

std::vector<QDate> backups(const ProgramFolder& folder) {
    std::vector<QDate> days;
    for (const Entry& e : entries(folder))
        if (!e.beforeRestore && (days.empty() || days.back() != e.day))
            days.push_back(e.day);
    return days;
}

std::optional<Entry> findBackup(const ProgramFolder& folder, const QString& name) {
    const QDate day = QDate::fromString(name, QStringLiteral("yyyy-MM-dd"));
    for (const Entry& e : entries(folder))
        if (e.name == name || (day.isValid() && e.day == day && !e.beforeRestore))
            return e;
    return std::nullopt;
}

std::vector<QDate> expired(std::vector<QDate> days, QDate today) {
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // A day after today is no backup of the past: it neither counts nor goes.
    days.erase(std::remove_if(days.begin(), days.end(), [&](QDate d) { return d > today; }), days.end());
    std::set<QDate> kept;
    // The newest day of each of the latest `count` periods that have a backup.
    const auto keepNewestOf = [&](int count, const std::function<int(QDate)>& period) {
        std::set<int> seen;
        for (QDate day : days) {
            if (int(seen.size()) == count)
                break;
            if (seen.insert(period(day)).second)
                kept.insert(day);
        }
    };
    keepNewestOf(7, [](QDate d) { return int(d.toJulianDay()); });
    keepNewestOf(4, [](QDate d) {
        int year = 0;
        const int week = d.weekNumber(&year);
        return year * 100 + week;
    });
    keepNewestOf(12, [](QDate d) { return d.year() * 100 + d.month(); });
    std::vector<QDate> gone;
    for (QDate day : days)
        if (!kept.count(day))
            gone.push_back(day);
    return gone;
}

QString makeBackup(const ProgramFolder& folder, QDate day, bool replace,
                   const std::function<void(const QString&)>& warn, const CopyProgress& progress) {
    const QString root = ensureRoot(folder, makingSays);
    sweepStaleWork(root);
    sweepRestoreCopies(folder);
    const std::vector<Entry> all = entries(folder);
    const auto sameDay = std::find_if(all.begin(), all.end(), [&](const Entry& e) {
        return e.day == day && !e.beforeRestore && !isEmptyFolder(e.path);
    });
    if (!replace && sameDay != all.end())
        return sameDay->path;

    WorkFolder work(makingSays, root, backupFolderMode(folder));
    Manifest manifest;
    // The bytes to copy, as the archives stand now; each one's count under its lock corrects it.
    qint64 done = 0, total = 0;
    for (ArchiveKind kind : kArchives)
        total += std::max<qint64>(0, QFileInfo(folder.file(archiveInfo(kind).fileName)).size());
    if (progress)
        progress(0, total);
    for (ArchiveKind kind : kArchives) {
        const ArchiveInfo& info = archiveInfo(kind);
        const qint64 seen = std::max<qint64>(0, QFileInfo(folder.file(info.fileName)).size());
        if (!taken(folder.file(info.fileName)))
            continue;
        // Under the archive's shared lock: no writer is in the middle of a record while it is copied.
        try {
            withArchive(folder, kind, Access::Read, [&](RecordFile& file) {
                total += file.count() * info.layout.size() - seen;
                const auto copy = [&](const Sink& sink) {
                    file.copyRecords([&](const char* data, qint64 length) {
                        if (!sink(data, length))
                            return false;
                        done += length;
                        if (progress)
                            progress(done, total);
                        return true;
                    });
                };
                manifest.push_back(
                    {info.fileName, writeNewFile(makingSays, work.path() + info.fileName,
                                                 modeOf(folder.file(info.fileName), backupFileMode(folder)), copy)});
            });
            hold::at("backup");
        } catch (const ArchiveError& e) {
            failWith(makingSays,
                     e.cause() == ArchiveError::Cause::Busy
                         ? QStringLiteral("l'archivio %1 è in uso da un'altra copia del programma").arg(info.fileName)
                         : QStringLiteral("l'archivio %1 non si può leggere").arg(info.fileName));
        }
    }
    copyPasswordStore(makingSays, folder, work.path(), manifest);
    writeManifest(makingSays, work.path(), manifest, backupFileMode(folder));
    syncFolder(makingSays, work.path());

    // The day's name, or the first free one after it when the name is taken by what is not a backup: a link,
    // never followed nor removed, or an empty folder, which someone made and may mean to use.
    QString target = root + dayName(day);
    const bool emptyAtName = isRealFolder(target) && isEmptyFolder(target);
    for (int n = 2; taken(target) && (!isRealFolder(target) || isEmptyFolder(target)); ++n)
        target = root + dayName(day) + QStringLiteral("_%1").arg(n);
    if (target != root + dayName(day) && warn)
        warn(emptyAtName ? QStringLiteral("Attenzione: Backup/%1 è una cartella vuota, non un salvataggio (non viene "
                                          "toccata): il salvataggio è in Backup/%2.")
                               .arg(dayName(day), QFileInfo(target).fileName())
                         : QStringLiteral("Attenzione: Backup/%1 non è una cartella di salvataggio (un collegamento o "
                                          "un file, che non viene seguito né toccato): il salvataggio è in Backup/%2.")
                               .arg(dayName(day), QFileInfo(target).fileName()));
    if (replace && isRealFolder(target)) {
        WorkFolder old(makingSays, root, S_IRWXU);
        // The old backup goes aside and the new one takes its name: one of the two is always whole.
        const QString aside = old.path() + QStringLiteral("vecchio");
        if (!systemfile::rename(target, aside))
            failWithErrno(makingSays, errno);
        if (!work.renameTo(makingSays, target)) {
            const int cause = errno;
            systemfile::rename(aside, target);
            failWithErrno(makingSays, cause);
        }
    } else if (!work.renameTo(makingSays, target)) {
        // Another copy of the program made the day's backup meanwhile: that one stands.
        if (!isRealFolder(target))
            failWith(makingSays, QStringLiteral("Backup/%1 è occupato").arg(QFileInfo(target).fileName()));
    }
    syncFolder(makingSays, root);
    // Backups no longer kept go; one that cannot be removed now is removed another day.
    const std::vector<QDate> gone = expired(backups(folder), day);
    for (const Entry& e : entries(folder))
        if (std::find(gone.begin(), gone.end(), e.day) != gone.end())
            QDir(e.path).removeRecursively();
    if (warn) {
        QStringList later;
        for (const Entry& e : entries(folder))
            if (e.day > day)
                later.append(QFileInfo(e.path.chopped(1)).fileName());
        if (!later.isEmpty())
            warn(QStringLiteral("Attenzione: in Backup ci sono salvataggi con una data successiva a oggi (%1): "
                                "l'orologio del computer era forse regolato male. Non vengono contati né rimossi; "
                                "si possono eliminare a mano.")
                     .arg(later.join(QStringLiteral(", "))));
    }
    return target + QLatin1Char('/');
}

QString Check::text() const {
    switch (state) {
    case State::Verified:
        return QStringLiteral("verificato");
    case State::Unverifiable:
        return QStringLiteral("non verificabile (fatto prima dell'elenco di controllo: schede intere, somme non "
                              "controllate)");
    case State::Unreadable:
        return QStringLiteral("non leggibile da questo utente: mancano i privilegi per leggere ") + problem;
    case State::Damaged:
        break;
    }
    return QStringLiteral("danneggiato: ") + problem;
}

Check check(const QString& backupPath) {
    Check result;
    const Say say = [](const QString& cause) { return QStringLiteral("Attenzione: %1.").arg(cause); };
    // What is wrong with the backup, as the list says it after "danneggiato: ".
    const Say damaged = [](const QString& problem) { return problem; };
    if (const std::optional<QString> denied = notReadable(backupPath)) {
        result.state = Check::State::Unreadable;
        result.problem = *denied;
        return result;
    }
    try {
        const std::optional<Manifest> manifest = readManifest(damaged, backupPath);
        for (ArchiveKind kind : kArchives) {
            const ArchiveInfo& info = archiveInfo(kind);
            const QString path = backupPath + info.fileName;
            const std::optional<Digest> wanted = digestOf(manifest, info.fileName);
            if (!wanted && !taken(path))
                continue; // the archive did not exist that day
            if (manifest && !wanted)
                refuseDamaged(damaged, info.fileName + QStringLiteral(" non corrisponde"));
            readChecked(say, damaged, path, wanted, info.layout.size(), {});
            result.records[std::size_t(kind)] = QFileInfo(path).size() / info.layout.size();
        }
        const QString store = backupPath + kPasswordStoreName;
        const std::optional<Digest> wanted = digestOf(manifest, kPasswordStoreName);
        if (wanted || taken(store)) {
            if (manifest && !wanted)
                refuseDamaged(damaged, kPasswordStoreName + QStringLiteral(" non corrisponde"));
            readChecked(say, damaged, store, wanted, 0, {});
        }
        result.state = manifest ? Check::State::Verified : Check::State::Unverifiable;
    } catch (const BackupError& e) {
        // Damage is what the check finds; a failure of another kind is not its to say.
        if (e.kind() != FailureKind::Refused)
            throw;
        result.problem = e.userText();
    }
    return result;
}

DailyBackup::DailyBackup(std::function<QDate()> today, std::function<void(const QString&)> warn)
    : m_today(std::move(today)), m_warn(std::move(warn)) {}

bool DailyBackup::due() {
    const std::lock_guard lock(m_mutex);
    return !m_running && m_today() != m_done;
}

void DailyBackup::beforeWrite(const ProgramFolder& folder) {
    beforeWrite(folder, {});
}

void DailyBackup::beforeWrite(const ProgramFolder& folder, const CopyProgress& progress) {
    const std::lock_guard lock(m_mutex);
    const QDate today = m_today();
    if (m_running || today == m_done)
        return;
    m_running = true;
    // Tried once a day: a backup that cannot be made is not retried at every save, and is said once a run.
    m_done = today;
    try {
        // What a user should know of the backups goes to the log here: a save is no moment for it.
        makeBackup(
            folder, today, false, [](const QString& text) { qCWarning(lcBackup).noquote() << text; }, progress);
    } catch (const Failure& e) {
        if (!m_warned) {
            m_warned = true;
            m_warn(warningText(e.userText()));
        }
    }
    m_running = false;
}

} // namespace tallivo::backup
