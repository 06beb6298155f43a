#include "core/base/InputFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tallivo {

OpenedInput openInput(const QString& path, Links links) {
    OpenedInput opened;
    const int fd = systemfile::openRegular(path, O_RDONLY, 0, links);
    if (fd < 0) {
        opened.status = errno == ENOENT  ? InputStatus::Missing
                        : errno == ELOOP ? InputStatus::NotRegular
                                         : InputStatus::Unreadable;
        return opened;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return opened;
    }
    opened.status = InputStatus::Ok;
    opened.file = std::move(file);
    return opened;
}

WholeInput readWholeInput(const QString& path, qint64 maxBytes, Links links) {
    WholeInput whole;
    OpenedInput opened = openInput(path, links);
    whole.status = opened.status;
    if (opened.status != InputStatus::Ok)
        return whole;
    // As much as the file holds, and one byte more: a buffer of the cap's size for every small file would
    // cost more than reading it. A file that grew after its size was looked at is read on, up to one byte
    // past the cap, so that it is caught too.
    const qint64 first = std::min(opened.file->size(), maxBytes) + 1;
    whole.bytes = opened.file->read(first);
    if (whole.bytes.size() == first && first <= maxBytes && opened.file->error() == QFileDevice::NoError)
        whole.bytes += opened.file->read(maxBytes + 1 - first);
    if (opened.file->error() != QFileDevice::NoError) {
        whole.status = InputStatus::Unreadable;
        whole.bytes.clear();
    } else if (whole.bytes.size() > maxBytes) {
        whole.status = InputStatus::TooLarge;
        whole.bytes.clear();
    }
    return whole;
}

QString echoed(const QString& text, int maxChars) {
    if (text.size() <= maxChars)
        return text;
    return text.left(maxChars) + QStringLiteral("…");
}

} // namespace tallivo
