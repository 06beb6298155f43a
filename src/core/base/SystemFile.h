#pragma once

#include <QByteArrayView>
#include <QString>

// Small steps on the system's files that several subsystems take the same way.
namespace tallivo::systemfile {

// Writes every byte, going on after a short write or an interruption. False on failure, with errno set (a
// write that takes nothing counts as a full disk).
bool writeAll(int fd, QByteArrayView bytes);

// Makes the names in a folder (a file made, renamed or removed there) survive a power cut. False on failure,
// with errno set.
bool syncFolder(const QString& folder);

} // namespace tallivo::systemfile
