#pragma once

#include <QString>

#include <chrono>

namespace tallivo {

// A journal left by a work that spans several files (a restore, a batch), taken to be settled: opened without
// following a link, refused when it is not a regular file (ArchiveError, NotRegular), its lock waited for while
// the work that wrote it still lives (ArchiveError, Busy, past `wait`). Empty when there is none, or when
// another process settled it while we waited.
class JournalLock {
public:
    JournalLock(const QString& path, std::chrono::milliseconds wait);
    ~JournalLock();
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

    bool held() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace tallivo
