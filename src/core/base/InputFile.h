#pragma once

#include "core/base/SystemFile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFile;

namespace tallivo {

// Files that come from outside (CSV files, the password store) are opened only when they are regular
// files: a FIFO would hang the program, a device such as /dev/zero would never end.
// A link refused is NotRegular.
enum class InputStatus { Ok, Missing, NotRegular, Unreadable, TooLarge };

struct OpenedInput {
    InputStatus status = InputStatus::Unreadable;
    std::unique_ptr<QFile> file; // open for reading when the status is Ok
};

OpenedInput openInput(const QString& path, Links links = Links::Follow);

struct WholeInput {
    InputStatus status = InputStatus::Unreadable;
    QByteArray bytes;
};

// A whole regular file of at most `maxBytes`; a larger one is refused unread.
WholeInput readWholeInput(const QString& path, qint64 maxBytes, Links links = Links::Follow);

// An echoed piece of outside input, cut to a readable length.
QString echoed(const QString& text, int maxChars = 60);

} // namespace tallivo
