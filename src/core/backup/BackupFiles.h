#pragma once

#include <QByteArray>
#include <QString>

#include "core/archive/Archive.h"

#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

// The file steps that making, checking and restoring backups share.
namespace tallivo::backup::detail {

// The archives a backup holds, in the order of ArchiveKind.
inline constexpr ArchiveKind kArchives[] = {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi,
                                            ArchiveKind::Pagamenti};

// Whether anything (a file, a folder, a link) stands at the name.
bool taken(const QString& path);

// How a failure is said: the whole Italian sentence around its cause ("spazio su disco esaurito").
using Say = std::function<QString(const QString& cause)>;

[[noreturn]] void failWith(const Say& say, const QString& cause);
// A backup found damaged is refused: a BackupError of kind Refused, `damaged` saying what is wrong with it
// ("Contatti.pro non corrisponde").
[[noreturn]] void refuseDamaged(const Say& damaged, const QString& problem);
[[noreturn]] void failWithErrno(const Say& say, int errnum);
void syncFolder(const Say& say, const QString& path);

// A sink of bytes, false when it cannot take them.
using Sink = std::function<bool(const char*, qint64)>;

// What was written of a file: its size and SHA-256.
struct Digest {
    qint64 size = 0;
    QByteArray sha256;
};

// The permission bits of what stands at `path` (never through a link), or `otherwise`.
mode_t modeOf(const QString& path, mode_t otherwise);
// The permissions of a backup's folders: those of the program folder, so that the users who share it (its group,
// and the folder's group where it is set-group-ID) read the backups of one another; and of a file in them that
// copies none of the folder's (the manifest): the same, without the right to run.
mode_t backupFolderMode(const ProgramFolder& folder);
mode_t backupFileMode(const ProgramFolder& folder);

// A new file (never over one, never through a link) with the permissions `mode` (a copy takes those of what it
// copies), written by `fill`, which hands its bytes to the sink it is given, then synced. The bytes are counted and
// hashed on the way.
Digest writeNewFile(const Say& say, const QString& path, mode_t mode, const std::function<void(const Sink&)>& fill);
// How many blocks were hashed beside the writing thread, for the tests that show the path runs.
quint64 hashedBeside();

// A fresh folder beside the backups, hidden from them by its name, removed unless kept; a sweep of folders left
// by dead processes leaves a live one alone.
class WorkFolder {
public:
    WorkFolder(const Say& say, const QString& root, mode_t mode);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const QString& path() const { return m_path; }
    // Renames it to `target`; false when something stands there (errno EEXIST or ENOTEMPTY). Throws for any
    // other failure.
    bool renameTo(const Say& say, const QString& target);

private:
    QString m_path;
    int m_lock = -1;
};
void sweepStaleWork(const QString& root);

// What of a backup this user may not read (the folder, or one of its files, made by another user of a shared folder
// who keeps them to themselves): not damage, and not to be called so. Nothing when all of it can be read.
std::optional<QString> notReadable(const QString& backupPath);

// The manifest beside a backup's files: each file's name, size and SHA-256.
inline const QString kManifestName = QStringLiteral("Contenuto.txt");
struct ManifestLine {
    QString name;
    Digest digest;
};
using Manifest = std::vector<ManifestLine>;
void writeManifest(const Say& say, const QString& folder, const Manifest& lines, mode_t mode);
// Nothing when the folder has none. A manifest that cannot be read, or is not ours (a line that does not read,
// a name no backup holds), is refused as damaged (refuseDamaged).
std::optional<Manifest> readManifest(const Say& damaged, const QString& folder);
// The size and SHA-256 the manifest gives the file `name`; nothing when there is no manifest or it has no line
// for the file.
std::optional<Digest> digestOf(const std::optional<Manifest>& manifest, const QString& name);

// The copies a restore that died before its journal left beside the archives: none is alive (no lock on it).
void sweepRestoreCopies(const ProgramFolder& folder);

// The password store copied into a backup's folder, with its line of the manifest; nothing when there is none.
void copyPasswordStore(const Say& say, const ProgramFolder& folder, const QString& into, Manifest& manifest);

// Reads a file of a backup as hostile input, handing its bytes to `sink` (may be empty): a regular file, not a
// link, no longer than `expected` says, matching its size and SHA-256 when expected, and a whole number of
// records of `recordSize` when that is not 0. One that is not is refused as damaged (refuseDamaged: "… non
// corrisponde", …). A sink that refuses bytes makes it throw through `say` with errno's cause.
void readChecked(const Say& say, const Say& damaged, const QString& path, const std::optional<Digest>& expected,
                 int recordSize, const Sink& sink);

} // namespace tallivo::backup::detail
