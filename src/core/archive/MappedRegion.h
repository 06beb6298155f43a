#pragma once

#include <QtGlobal>

#include <memory>

namespace tallivo {

// A read-only view of part of a file, mapped into memory: a reading pass over a large register touches only
// the lines of each record it looks at instead of copying every byte. The file may still be cut short under
// the view by a program that ignores our locks: what lies past the new end then reads as zeros instead of
// stopping the process, and `cut()` says so, for the reader to report the archive as unreadable.
class MappedRegion {
public:
    // Installs the handler that turns a read past a cut file's end into zeros. Each program calls it once at its
    // start, before any thread: without it no view is made and the plain reads go on.
    static void installFaultHandler();
    // How many views this process made: a test proves with it that the view path ran.
    static quint64 viewsMade();
    // Whether the open file `fd` may be read through views: one on a disk of this machine, not on a network
    // share, whose cache may lag behind another machine's writes in ways a plain read under the lock does not.
    static bool suits(int fd);
    // A view of `bytes` bytes of the open file `fd` from `offset` (a multiple of the page size), or nothing
    // when no view is to be had.
    static std::unique_ptr<MappedRegion> map(int fd, qint64 offset, qint64 bytes);
    ~MappedRegion();
    MappedRegion(const MappedRegion&) = delete;
    MappedRegion& operator=(const MappedRegion&) = delete;

    const char* data() const { return m_data; }
    qint64 size() const { return m_bytes; }
    // Whether some of the view was found past the file's end since it was made.
    bool cut() const;

private:
    MappedRegion(const char* data, qint64 bytes, int slot) : m_data(data), m_bytes(bytes), m_slot(slot) {}

    const char* m_data;
    qint64 m_bytes;
    int m_slot; // where the fault handler finds the view
};

} // namespace tallivo
