/*
 * Carries out the two on-disk records of a restore. A preparation file lists every restorable name
 * and is written and locked while the temporary copies are made. A journal lists the names to
 * replace and is written whole and locked before any rename. Writer::apply and complete both go
 * through renameAll, which renames each copy over its name, syncs the folder, unlinks the journal
 * and syncs again, so a rerun after a crash only finishes the same work. sweepPreparation removes
 * copies and the preparation only when it can take the preparation's lock and no journal stands,
 * since a standing journal owns the copies.
 */
#include "core/archive/RestoreJournal.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/JournalLock.h"
#include "core/base/Hold.h"
#include "core/base/Interrupts.h"
#include "core/base/Log.h"
#include "core/base/SystemFile.h"

#include <QFile>

#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallivo::restorejournal {
namespace {

constexpr char kMagic[] = "tallivo-restore 1\n";
// The most bytes namesIn lets readHeaded take from either file.
constexpr qint64 kMaxJournalBytes = 1024;
const QString kJournalName = QStringLiteral(".ripristino-in-corso");
constexpr char kPreparationMagic[] = "tallivo-restore-copies 1\n";
const QString kPreparationName = QStringLiteral(".ripristino-preparazione");

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

[[noreturn]] void fail(const char* step, const QString& path) {
    throwFromErrno(step, path);
}

// Every copy the journal names, renamed over its name; one already renamed is passed over, so that completing
// twice is completing once.
void renameAll(const QString& folder, const QStringList& names) {
    // Makes hold::at run once, right after the first rename this call actually does: some names
    // are replaced and others not yet.
    bool first = true;
    for (const QString& name : names) {
        const QByteArray from = native(temporaryFor(folder, name));
        struct stat st {};
        // A copy that is missing or not a regular file is skipped. An earlier completion that
        // stopped part way already renamed it, so running again does not fail on it.
        if (::lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (!systemfile::rename(temporaryFor(folder, name), folder + name))
            fail("restore rename", folder + name);
        if (first)
            hold::at("restore-rename");
        first = false;
    }
    // The renames are synced before the journal goes. Removing it first could leave, after a power
    // cut, neither the journal nor the renames on disk.
    if (!systemfile::syncFolder(folder))
        fail("restore sync", folder);
    // ENOENT counts as done, so a journal already removed does not fail the completion.
    if (::unlink(native(pathIn(folder)).constData()) != 0 && errno != ENOENT)
        fail("restore journal", pathIn(folder));
    // Synced again so that the journal's removal is on disk too.
    if (!systemfile::syncFolder(folder))
        fail("restore sync", folder);
}

std::optional<QStringList> namesIn(int fd, const char* magic = kMagic) {
    const std::optional<QByteArray> text = systemfile::readHeaded(fd, magic, kMaxJournalBytes);
    // A text without a final newline is taken as torn and refused as a whole.
    if (!text || !text->endsWith('\n'))
        return std::nullopt;
    QStringList names;
    // The lines after the magic, split on newlines; the empty piece after the final newline is
    // skipped. Example: the magic then "Contatti.pro\n" gives one name.
    for (const QByteArray& line : text->mid(qsizetype(std::strlen(magic))).split('\n')) {
        if (line.isEmpty())
            continue;
        const QString name = QString::fromUtf8(line);
        // One unknown name makes the whole list invalid, so nothing outside restorableNames is
        // ever renamed.
        if (!restorableNames().contains(name))
            return std::nullopt;
        names.append(name);
    }
    return names;
}

} // namespace

QString pathIn(const QString& folder) {
    return folder + kJournalName;
}

QString temporaryFor(const QString& folder, const QString& name) {
    return folder + QLatin1Char('.') + name + QStringLiteral(".ripristino");
}

const QStringList& restorableNames() {
    static const QStringList names = {QStringLiteral("Contatti.pro"), QStringLiteral("Fornitori.pro"),
                                      QStringLiteral("Operazioni_Incassi.pro"),
                                      QStringLiteral("Operazioni_Pagamenti.pro"), QStringLiteral("unins000.dll")};
    return names;
}

bool pending(const QString& folder) {
    struct stat st {};
    return ::lstat(native(pathIn(folder)).constData(), &st) == 0;
}

void complete(const QString& folder, std::chrono::milliseconds wait) {
    const QString path = pathIn(folder);
    // A live restore holds this lock, so completion waits for it rather than renaming under it.
    const JournalLock lock(path, wait);
    // Without the lock, nothing is renamed or removed.
    if (!lock.held())
        return;
    const int fd = lock.fd();
    const std::optional<QStringList> names = namesIn(fd);
    if (names) {
        qCWarning(lcBackup).noquote() << QStringLiteral("%1: ripristino interrotto, completato (%2)")
                                             .arg(path, names->join(QStringLiteral(", ")));
        try {
            // Only the Access and ReadOnlyDisk causes are turned into RestoreBlocked, with the
            // journal's path in the text. Any other cause passes through unchanged.
            renameAll(folder, *names);
        } catch (const ArchiveError& e) {
            // Not the archive's fault, nor any reading's: what stops everything is the restore to be completed.
            if (e.cause() != ArchiveError::Cause::Access && e.cause() != ArchiveError::Cause::ReadOnlyDisk)
                throw;
            throw ArchiveError(
                QStringLiteral("%1: ripristino da completare: %2").arg(path, QString::fromStdString(e.what())),
                ArchiveError::Cause::RestoreBlocked);
        }
    } else {
        qCWarning(lcBackup).noquote() << QStringLiteral("%1: giornale del ripristino non valido, rimosso").arg(path);
        // An invalid journal is unlinked under the lock without touching any copy; ENOENT counts
        // as already done.
        if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
            fail("restore journal", path);
    }
}

QString preparationIn(const QString& folder) {
    return folder + kPreparationName;
}

bool preparing(const QString& folder) {
    struct stat st {};
    return ::lstat(native(preparationIn(folder)).constData(), &st) == 0;
}

void removeDeadCopies(const QString& folder, const QStringList& names) {
    for (const QString& name : names) {
        const QByteArray copy = native(temporaryFor(folder, name));
        // Opened without following a link and without blocking; a name that cannot be opened is
        // passed over.
        const int fd = systemfile::openNoLink(copy, O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        // Only a regular file whose exclusive lock is free right now is unlinked, so a copy locked
        // by its restore stays.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(copy.constData());
        ::close(fd);
    }
}

void sweepPreparation(const QString& folder) {
    const QString path = preparationIn(folder);
    const int fd = systemfile::openRegular(native(path), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return; // gone meanwhile, or not a file of ours: never read or removed
    // The restore that wrote it holds its lock while it lives; once its journal stands, the copies are the journal's.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && !pending(folder)) {
        // Read with the preparation's magic. An invalid text removes no copy, but the half journal
        // and the preparation still go.
        const std::optional<QStringList> names = namesIn(fd, kPreparationMagic);
        if (names)
            removeDeadCopies(folder, *names);
        // A journal killed while it was written whole, before it took its name.
        const QByteArray half = native(pathIn(folder) + QStringLiteral(".tmp"));
        if (const int tmp = systemfile::openRegular(half, O_RDONLY | O_NONBLOCK); tmp >= 0) {
            // The half journal is unlinked only when no one holds its lock.
            if (::flock(tmp, LOCK_EX | LOCK_NB) == 0)
                ::unlink(half.constData());
            ::close(tmp);
        }
        // Logged only when the preparation is gone, by this call or by another.
        if (::unlink(native(path).constData()) == 0 || errno == ENOENT)
            qCInfo(lcBackup).noquote() << QStringLiteral("%1: copie di un ripristino interrotto rimosse").arg(path);
    }
    ::close(fd);
}

Preparation::Preparation(QString folder) : m_folder(std::move(folder)) {
    QByteArray text(kPreparationMagic);
    // Every restorable name is listed, not only those this restore copies; removeDeadCopies skips
    // any copy whose lock is held.
    for (const QString& name : restorableNames())
        text += name.toUtf8() + '\n';
    // writeWhole leaves the file's descriptor in m_lock, the lock sweepPreparation tries, kept
    // until the destructor closes it.
    if (!systemfile::writeWhole(preparationIn(m_folder), text, {.mode = 0644, .lockedFd = &m_lock}))
        fail("restore journal", preparationIn(m_folder));
    // The slot is disarmed first in the destructor.
    m_slot = interrupts::armOutput(native(preparationIn(m_folder)));
}

Preparation::~Preparation() {
    // The file is unlinked before its lock is closed, so a sweeper never finds it standing
    // unlocked while this object lives.
    interrupts::disarmOutput(m_slot);
    ::unlink(native(preparationIn(m_folder)).constData());
    ::close(m_lock);
}

Writer::Writer(QString folder, QStringList names) : m_folder(std::move(folder)), m_names(std::move(names)) {
    QByteArray text(kMagic);
    for (const QString& name : std::as_const(m_names))
        text += name.toUtf8() + '\n';
    // Locked before it has its name: nobody completes a journal whose restore is alive. One not surely on disk
    // may not stand, or the next access would complete a restore we call failed.
    if (!systemfile::writeWhole(pathIn(m_folder), text,
                                {.mode = 0644, .lockedFd = &m_lock, .unnameWhenUnsynced = true}))
        fail("restore journal", pathIn(m_folder));
}

Writer::~Writer() {
    if (m_lock >= 0)
        ::close(m_lock);
}

void Writer::apply() {
    renameAll(m_folder, m_names);
    ::close(m_lock);
    // Set to -1 so that the destructor does not close the descriptor a second time.
    m_lock = -1;
}

} // namespace tallivo::restorejournal
