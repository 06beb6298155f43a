#include "core/archive/ArchiveError.h"
#include "core/archive/RestoreJournal.h"
#include "core/backup/Backup.h"
#include "core/backup/BackupFiles.h"
#include "core/base/Hold.h"
#include "core/base/Interrupts.h"
#include "core/base/SystemFile.h"
#include "core/shell/PasswordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallivo::backup {

using namespace detail;

namespace {

// The copies a restore prepares beside the files it will replace. Until they are handed to the journal they
// are the restore's own: a failure, an exception or a signal removes them, and a sweep leaves them alone while
// this process lives (each holds its lock). Each is locked for writing too, as an archive is, so that whoever
// opens an archive once its copy took its name waits until the whole restore is done.
class Copies {
public:
    Copies(QString folder, Say say) : m_folder(std::move(folder)), m_say(std::move(say)), m_preparation(m_folder) {}
    ~Copies() {
        for (const Copy& c : m_copies) {
            interrupts::disarmOutput(c.slot);
            if (!m_handedOver)
                ::unlink(c.path.constData());
            ::close(c.fd);
        }
    }
    Copies(const Copies&) = delete;
    Copies& operator=(const Copies&) = delete;

    // A new copy for `name`; its bytes go through the sink.
    Sink create(const QString& name) {
        const QByteArray path = QFile::encodeName(restorejournal::temporaryFor(m_folder, name));
        ::unlink(path.constData()); // a copy of a dead restore, swept already or not ours to keep
        const int fd = systemfile::openNoLink(path, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            failWithErrno(m_say, errno);
        // It becomes the file it replaces, and keeps what that one let others of a shared folder do.
        (void)::fchmod(fd, modeOf(m_folder + name, 0644) & 0666);
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        m_copies.push_back({name, path, fd, interrupts::armOutput(path)});
        return [fd](const char* data, qint64 length) { return systemfile::writeAll(fd, QByteArrayView(data, length)); };
    }
    // Every copy on disk, with its name in the folder.
    void sync() {
        for (const Copy& c : m_copies)
            if (!systemfile::syncFile(c.fd))
                failWithErrno(m_say, errno);
        syncFolder(m_say, m_folder);
    }
    // Each copy locked as the archive it becomes; waits as long as an archive's lock is waited for.
    void lock() {
        for (const Copy& c : m_copies) {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(c.fd, F_OFD_SETLK, &fl) != 0)
                failWithErrno(m_say, errno);
        }
    }
    QStringList names() const {
        QStringList list;
        for (const Copy& c : m_copies)
            list.append(c.name);
        return list;
    }
    // Before the journal is written: a signal no longer removes them, which a journal on disk would need.
    void disarm() {
        for (Copy& c : m_copies) {
            interrupts::disarmOutput(c.slot);
            c.slot = -1;
        }
    }
    // The journal is on disk and owns them.
    void handOver() { m_handedOver = true; }

private:
    struct Copy {
        QString name;
        QByteArray path;
        int fd;
        int slot;
    };
    QString m_folder;
    Say m_say;
    restorejournal::Preparation m_preparation; // names the copies for the next access, should this process die
    std::vector<Copy> m_copies;
    bool m_handedOver = false;
};

// Saves the files a restore replaces, as a backup of their own under a free name.
QString saveCurrent(const ProgramFolder& folder, const Say& say, const QDateTime& now,
                    const std::vector<std::pair<ArchiveKind, std::unique_ptr<RecordFile>>>& files) {
    const QString root = backupFolder(folder);
    WorkFolder work(say, root, backupFolderMode(folder));
    Manifest manifest;
    for (const auto& entry : files) {
        const QString name = archiveInfo(entry.first).fileName;
        RecordFile& file = *entry.second;
        manifest.push_back(
            {name, writeNewFile(say, work.path() + name, modeOf(folder.file(name), backupFileMode(folder)),
                                [&](const Sink& sink) { file.copyRecords(sink); })});
    }
    copyPasswordStore(say, folder, work.path(), manifest);
    writeManifest(say, work.path(), manifest, backupFileMode(folder));
    syncFolder(say, work.path());
    const QString base =
        root + dayName(now.date()) + QStringLiteral("_prima-del-ripristino-") + now.toString(QStringLiteral("HHmmss"));
    // Two restores within a second: the second takes the next free name.
    QString target = base;
    for (int n = 2; !work.renameTo(say, target); ++n)
        target = base + QStringLiteral("_%1").arg(n);
    syncFolder(say, root);
    return target;
}

} // namespace

Restored restore(const ProgramFolder& folder, QDate day, const QDateTime& now) {
    if (const std::optional<Entry> found = findBackup(folder, dayName(day)))
        return restore(folder, *found, now);
    throw BackupError(
        QStringLiteral("Attenzione: impossibile ripristinare il backup del %1: non esiste.").arg(dayText(day)));
}

Restored restore(const ProgramFolder& folder, const Entry& backup, const QDateTime& now) {
    const QString which = backup.described();
    const Say say = [which](const QString& cause) {
        return QStringLiteral("Attenzione: impossibile ripristinare il backup %1: %2.").arg(which, cause);
    };
    if (!QFileInfo(backup.path).isDir())
        failWith(say, QStringLiteral("non esiste"));
    const QString source = backup.path;
    const Say damaged = [which](const QString& problem) {
        return QStringLiteral("Attenzione: il backup %1 è danneggiato: %2.").arg(which, problem);
    };

    // A journal left by a restore that died is completed first, and the copies of one that died before its
    // journal go.
    restorejournal::complete(folder.dir(), folder.lockWait());
    sweepRestoreCopies(folder);

    if (const std::optional<QString> denied = notReadable(source))
        failWith(say, QStringLiteral("mancano i privilegi per leggere ") + *denied);
    const std::optional<Manifest> manifest = readManifest(damaged, source);

    // Every file of the backup checked as it is copied beside the file it will replace; an archive the backup
    // does not have was empty that day. Nothing of the folder changes yet.
    Copies copies(folder.dir(), say);
    for (ArchiveKind kind : kArchives) {
        const ArchiveInfo& info = archiveInfo(kind);
        const QString from = source + info.fileName;
        const std::optional<Digest> wanted = digestOf(manifest, info.fileName);
        const bool inBackup = wanted || (!manifest && taken(from));
        if (manifest && !wanted && taken(from))
            refuseDamaged(damaged, info.fileName + QStringLiteral(" non corrisponde"));
        if (!inBackup && !taken(folder.file(info.fileName)))
            continue;
        // With no manifest to say the archive was absent that day, a backup without it is no backup of this folder.
        if (!manifest && !inBackup)
            throw BackupError(
                QStringLiteral("Attenzione: il backup %1 è incompleto: manca %2.").arg(which, info.fileName),
                FailureKind::Refused);
        const Sink sink = copies.create(info.fileName);
        if (inBackup)
            readChecked(say, damaged, from, wanted, info.layout.size(), sink);
    }
    const std::optional<Digest> store = digestOf(manifest, kPasswordStoreName);
    if (store || (!manifest && taken(source + kPasswordStoreName))) {
        const Sink sink = copies.create(kPasswordStoreName);
        readChecked(say, damaged, source + kPasswordStoreName, store, 0, sink);
    }
    copies.sync();
    hold::at("restore-copy");

    // Every archive either side holds, locked at once: while another copy holds one, nothing changes.
    std::vector<std::pair<ArchiveKind, std::unique_ptr<RecordFile>>> files;
    for (ArchiveKind kind : kArchives) {
        const ArchiveInfo& info = archiveInfo(kind);
        if (!copies.names().contains(info.fileName))
            continue;
        auto file = std::make_unique<RecordFile>(folder.file(info.fileName), info.layout.size());
        file->open(Access::Write, folder.lockWait());
        files.emplace_back(kind, std::move(file));
    }
    copies.lock();
    const QString saved = saveCurrent(folder, say, now, files);

    // From the journal on, the restore is done whatever happens: this process or the next access renames.
    copies.disarm();
    std::optional<restorejournal::Writer> journal;
    try {
        journal.emplace(folder.dir(), copies.names());
    } catch (...) {
        // Nothing was replaced (a full disk as the journal was written): the copy of what it would have replaced goes.
        QDir(saved).removeRecursively();
        throw;
    }
    copies.handOver();
    hold::at("restore-journal");
    journal->apply();
    for (auto& entry : files)
        entry.second->close();
    return {saved, manifest.has_value()};
}

} // namespace tallivo::backup
