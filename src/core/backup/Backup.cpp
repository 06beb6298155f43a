#include "core/backup/Backup.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/InputFile.h"
#include "core/archive/OutputFile.h"
#include "core/base/Hold.h"
#include "core/shell/PasswordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallivo::backup {
namespace {

constexpr ArchiveKind kArchives[] = {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi,
                                     ArchiveKind::Pagamenti};
constexpr qint64 kMaxStoreBytes = 64 * 1024;

[[noreturn]] void failWith(const QString& cause) {
    throw BackupError(
        QStringLiteral("Attenzione: impossibile eseguire il salvataggio di sicurezza degli archivi: %1.").arg(cause));
}

[[noreturn]] void failWithErrno(int errnum) {
    failWith(causeText(outputCause(errnum)));
}

std::optional<QDate> dayOf(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!pattern.match(name).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(name, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

void syncFolder(const QString& path) {
    const int dir = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        const int cause = errno;
        if (dir >= 0)
            ::close(dir);
        failWithErrno(cause);
    }
    ::close(dir);
}

// A new file in a folder of our own, written by `fill` (which hands its bytes to the sink it is given) and
// synced.
void writeNewFile(const QString& path,
                  const std::function<void(const std::function<bool(const char*, qint64)>&)>& fill) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        failWithErrno(errno);
    int failure = 0;
    const auto sink = [&](const char* data, qint64 length) {
        while (length > 0) {
            const ssize_t n = ::write(fd, data, size_t(length));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failure = n == 0 ? ENOSPC : errno;
                return false;
            }
            data += n;
            length -= n;
        }
        return true;
    };
    try {
        fill(sink);
    } catch (const ArchiveError& e) {
        ::close(fd);
        if (failure) // the archive was read; the copy could not be written
            failWithErrno(failure);
        throw;
    }
    if (failure || ::fsync(fd) != 0) {
        const int cause = failure ? failure : errno;
        ::close(fd);
        failWithErrno(cause);
    }
    if (::close(fd) != 0)
        failWithErrno(errno);
}

void copyPasswordStore(const ProgramFolder& folder, const QString& into) {
    const WholeInput store = readWholeInput(folder.file(kPasswordStoreName), kMaxStoreBytes, Links::Refuse);
    if (store.status == InputStatus::Missing)
        return;
    if (store.status != InputStatus::Ok)
        failWith(QStringLiteral("la password non si può leggere"));
    writeNewFile(into + kPasswordStoreName,
                 [&](const auto& sink) { sink(store.bytes.constData(), store.bytes.size()); });
}

// A fresh folder beside the backups, hidden from them by its name, removed unless kept.
class WorkFolder {
public:
    explicit WorkFolder(const QString& root) {
        QByteArray name = QFile::encodeName(root + QStringLiteral(".in-corso-XXXXXX"));
        if (!::mkdtemp(name.data()))
            failWithErrno(errno);
        m_path = QFile::decodeName(name) + QLatin1Char('/');
        // Held while the folder is being made: a sweep leaves a live one alone.
        m_lock = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_lock >= 0)
            ::flock(m_lock, LOCK_EX | LOCK_NB);
    }
    ~WorkFolder() {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
        if (m_lock >= 0)
            ::close(m_lock);
    }
    const QString& path() const { return m_path; }
    void keep() { m_path.clear(); }

private:
    QString m_path;
    int m_lock = -1;
};

QString ensureRoot(const ProgramFolder& folder) {
    const QString root = backupFolder(folder);
    struct stat st {};
    if (::lstat(QFile::encodeName(root.chopped(1)).constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            failWith(QStringLiteral("\"Backup\" nella cartella del programma non è una cartella"));
    } else if (::mkdir(QFile::encodeName(root.chopped(1)).constData(), 0755) != 0 && errno != EEXIST) {
        failWithErrno(errno);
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

QString warningText(const QString& cause) {
    return cause + QStringLiteral("\r\n\r\nIl salvataggio dei dati prosegue comunque.");
}

namespace {

// Half-made backups of a process that was killed: no live one holds their lock.
void sweepStaleWork(const QString& root) {
    const QDir dir(root);
    for (const QString& name : dir.entryList({QStringLiteral(".in-corso-*")}, QDir::Dirs | QDir::Hidden)) {
        const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(dir.filePath(name)).removeRecursively();
        ::close(fd);
    }
}

} // namespace

void makeBackup(const ProgramFolder& folder, QDate day, bool replace) {
    const QString root = ensureRoot(folder);
    sweepStaleWork(root);
    const QString target = root + dayName(day);
    if (!replace && QFileInfo(target).isDir())
        return;
    WorkFolder work(root);
    for (ArchiveKind kind : kArchives) {
        const ArchiveInfo& info = archiveInfo(kind);
        if (!QFileInfo::exists(folder.file(info.fileName)))
            continue;
        // Under the archive's shared lock: no writer is in the middle of a record while it is copied.
        try {
            withArchive(folder, kind, Access::Read, [&](RecordFile& file) {
                writeNewFile(work.path() + info.fileName, [&](const auto& sink) { file.copyRecords(sink); });
            });
            hold::at("backup");
        } catch (const ArchiveError& e) {
            failWith(e.cause() == ArchiveError::Cause::Busy
                         ? QStringLiteral("l'archivio %1 è in uso da un'altra copia del programma").arg(info.fileName)
                         : QStringLiteral("l'archivio %1 non si può leggere").arg(info.fileName));
        }
    }
    copyPasswordStore(folder, work.path());
    syncFolder(work.path());
    const QByteArray native = QFile::encodeName(target);
    if (replace && QFileInfo(target).isDir()) {
        WorkFolder old(root);
        // The old backup goes aside and the new one takes its name: one of the two is always whole.
        const QByteArray aside = QFile::encodeName(old.path() + QStringLiteral("vecchio"));
        if (::rename(native.constData(), aside.constData()) != 0)
            failWithErrno(errno);
        if (::rename(QFile::encodeName(work.path().chopped(1)).constData(), native.constData()) != 0) {
            const int cause = errno;
            ::rename(aside.constData(), native.constData());
            failWithErrno(cause);
        }
    } else if (::rename(QFile::encodeName(work.path().chopped(1)).constData(), native.constData()) != 0) {
        // Another copy of the program made the day's backup meanwhile: that one stands.
        if (errno != EEXIST && errno != ENOTEMPTY)
            failWithErrno(errno);
        return;
    }
    work.keep();
    syncFolder(root);
    // Backups no longer kept go; one that cannot be removed now is removed another day.
    for (QDate old : expired(backups(folder)))
        QDir(root + dayName(old)).removeRecursively();
}

std::vector<QDate> backups(const ProgramFolder& folder) {
    std::vector<QDate> days;
    const QDir root(backupFolder(folder));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        if (const std::optional<QDate> day = dayOf(name))
            days.push_back(*day);
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

std::vector<QDate> expired(std::vector<QDate> days) {
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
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

QString restore(const ProgramFolder& folder, QDate day, const QDateTime& now) {
    const QString root = ensureRoot(folder);
    const QString source = root + dayName(day) + QLatin1Char('/');
    if (!QFileInfo(source).isDir())
        failWith(QStringLiteral("il salvataggio del %1 non esiste").arg(day.toString(QStringLiteral("dd/MM/yyyy"))));
    // Every archive either side holds, locked at once: while another copy holds one, nothing changes.
    std::vector<std::pair<ArchiveKind, std::unique_ptr<RecordFile>>> files;
    for (ArchiveKind kind : kArchives) {
        const ArchiveInfo& info = archiveInfo(kind);
        if (!QFileInfo::exists(folder.file(info.fileName)) && !QFileInfo::exists(source + info.fileName))
            continue;
        auto file = std::make_unique<RecordFile>(folder.file(info.fileName), info.layout.size());
        file->open(Access::Write, folder.lockWait());
        files.emplace_back(kind, std::move(file));
    }
    // The files as they are now, kept aside before anything is put back.
    const QString savedName =
        dayName(now.date()) + QStringLiteral("_prima-del-ripristino-") + now.toString(QStringLiteral("HHmmss"));
    {
        WorkFolder work(root);
        for (auto& entry : files) {
            RecordFile& file = *entry.second;
            writeNewFile(work.path() + archiveInfo(entry.first).fileName,
                         [&](const auto& sink) { file.copyRecords(sink); });
        }
        copyPasswordStore(folder, work.path());
        syncFolder(work.path());
        if (::rename(QFile::encodeName(work.path().chopped(1)).constData(),
                     QFile::encodeName(root + savedName).constData()) != 0)
            failWithErrno(errno);
        work.keep();
    }
    for (auto& [kind, file] : files) {
        QFile saved(source + archiveInfo(kind).fileName);
        if (saved.exists() && !saved.open(QIODevice::ReadOnly))
            failWith(QStringLiteral("il file %1 del salvataggio non si può leggere").arg(archiveInfo(kind).fileName));
        file->replaceRecords(saved); // an archive the backup did not have was empty then
    }
    const WholeInput store = readWholeInput(source + kPasswordStoreName, kMaxStoreBytes);
    if (store.status == InputStatus::Ok) {
        OutputFile out(folder.file(kPasswordStoreName));
        out.open().write(store.bytes);
        out.commit();
    }
    for (auto& [kind, file] : files)
        file->close();
    return root + savedName;
}

DailyBackup::DailyBackup(std::function<QDate()> today, std::function<void(const QString&)> warn)
    : m_today(std::move(today)), m_warn(std::move(warn)) {}

void DailyBackup::beforeWrite(const ProgramFolder& folder) {
    const QDate today = m_today();
    if (m_running || today == m_done)
        return;
    m_running = true;
    // Tried once a day: a backup that cannot be made is not retried at every save, and is said once a run.
    m_done = today;
    try {
        makeBackup(folder, today, false);
    } catch (const Failure& e) {
        if (!m_warned) {
            m_warned = true;
            m_warn(warningText(e.userText()));
        }
    }
    m_running = false;
}

} // namespace tallivo::backup
