#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>
#include <sys/types.h>

namespace tallivo {

// Whether a symbolic link at the name is followed: yes for a file the user picked, never for the program
// folder's own files (the archives, the journals, the password store, the settings), where anyone sharing the
// folder could plant one.
enum class Links { Follow, Refuse };

} // namespace tallivo

// Small steps on the system's files that several subsystems take the same way.
namespace tallivo::systemfile {

// Opens with `flags`, O_CLOEXEC added and, unless links are followed, O_NOFOLLOW. -1 on failure with errno set
// (ELOOP for a link at the name).
int openNoLink(const QByteArray& path, int flags, mode_t mode = 0, Links links = Links::Refuse);

// Opens a regular file and nothing else. Not blocking while it opens, so that a FIFO with no writer is refused at
// once, and checked on what was opened, not on the name, which could be swapped in between. -1 on failure with
// errno set; a link (when refused), a folder, a FIFO or a device at the name gives ELOOP. O_NONBLOCK stays only
// when asked for.
int openRegular(const QByteArray& path, int flags, mode_t mode = 0, Links links = Links::Refuse);
int openRegular(const QString& path, int flags, mode_t mode = 0, Links links = Links::Refuse);

// A folder opened for syncing or locking. -1 on failure with errno set.
int openFolder(const QByteArray& path, Links links);

// The whole of a small file of ours from its start: at most `maxBytes`, beginning with `header`. Nothing when
// it is longer, does not begin with the header, or cannot be read; errno is then EBADMSG, or the system's.
std::optional<QByteArray> readHeaded(int fd, QByteArrayView header, qint64 maxBytes);
// The same, opened as a regular file, never through a link; errno ENOENT when there is none.
std::optional<QByteArray> readHeaded(const QString& path, QByteArrayView header, qint64 maxBytes);

// Writes every byte, going on after a short write or an interruption. False on failure, with errno set (a
// write that takes nothing counts as a full disk).
bool writeAll(int fd, QByteArrayView bytes);

// Puts `length` old bytes back at `at`, writing only the stretch that differs from what the file holds there: a
// rewrite cut short by a file-size limit changed only bytes below the limit, and putting them back never writes past
// it. `scratch` holds `length` bytes. Calls only what a signal handler may call. False on failure, with errno set.
bool putBack(int fd, off_t at, const char* old, std::size_t length, char* scratch);

// A file's bytes and size on disk (syncFile), or its bytes alone where its size is known to be on disk already or
// does not matter (syncData). False on failure, with errno set.
bool syncFile(int fd);
bool syncData(int fd);

// Makes the names in a folder (a file made, renamed or removed there) survive a power cut. False on failure,
// with errno set.
bool syncFolder(const QString& folder);

// Renames a file or folder over `to`. False on failure, with errno set.
bool rename(const QString& from, const QString& to);

// How a small file is put in place by writeWhole.
struct Whole {
    mode_t mode = 0644;
    // The temporary file is locked (flock) before it is written, and its descriptor, still open and locked, is
    // handed back: a journal whose work is alive is never taken for a dead one's.
    int* lockedFd = nullptr;
    // A file renamed into place whose folder could not be synced is removed again: it may not be on disk, and
    // must not be trusted later.
    bool unnameWhenUnsynced = false;
    // False: the folder is left for the caller's next sync of it, which makes the rename durable before anything
    // relies on the file.
    bool syncFolder = true;
};

// A small file written whole: into "<path>.tmp" (one left by a dead writer removed first; created anew, never
// through a link), synced, renamed over `path`, and the folder synced (unless `how` leaves it to the caller). A failure
// leaves the previous file as it was and no temporary behind. False on failure, with errno set.
bool writeWhole(const QString& path, QByteArrayView bytes, const Whole& how = {});

} // namespace tallivo::systemfile
