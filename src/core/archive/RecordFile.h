#pragma once

#include "core/archive/Journal.h"
#include "core/archive/MappedRegion.h"
#include "core/archive/Record.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace tallivo {

enum class Access { Read, Write };

// A plain file of fixed-size records with no header. Every failing step throws ArchiveError.
// While open, the whole file is locked: shared to read, exclusive to write, so that two programs
// appending into one folder at the same moment never get the same record number.
class RecordFile {
public:
    RecordFile(QString path, int recordSize);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens for reading and writing, creating the file empty when missing; never truncates, never follows a
    // link, and refuses anything but a regular file. To read, a file or folder that may only be read is opened
    // read-only, and an archive missing from such a folder holds no record. A lock that another holder keeps
    // past `lockWait` throws ArchiveError with the Busy cause.
    void open(Access access, std::chrono::milliseconds lockWait);
    // Number of whole records; a trailing partial record is never counted.
    qint64 count();
    void seek(qint64 index);
    void read(Record& record);
    // Reads without copying: the record shows the bytes where the file holds them, valid until the next
    // read or the close. For the readers that go through a whole archive looking at each record once.
    void readTransient(Record& record);
    // The fields of `layout` a pass over the whole archive looks at in each record: their bytes are asked for
    // a few records ahead, as the processor does not follow a stride as long as a record by itself. A reading
    // pass over a large register on a local disk then reads it through views of the file, which touch only
    // those fields' bytes, instead of copying every record.
    void lookAhead(const RecordLayout& layout, const std::vector<int>& fields);
    void write(const Record& record);
    qint64 position() const { return m_position; }
    bool atEnd() { return m_position >= count(); }
    // Cuts the file back to its first `count` records, dropping any torn tail after them: how an
    // action that appended several records undoes them when one write fails.
    void truncate(qint64 count);
    // An append of several records, under the exclusive lock: the rollback journal is written before the
    // first record, and removed once the records are on disk (commit) or cut away again (rollback).
    // `rewriting`: a record there before the append that it will rewrite, its old bytes kept in the same journal.
    // Durability::Named leaves the journal's name to the caller's next sync of the archive's folder, which must come
    // before the first record is written.
    void beginAppend(std::optional<qint64> rewriting = std::nullopt, Durability durability = Durability::Now);
    bool appending() const { return m_appendFrom >= 0; }
    // Within an append, keeps the old bytes of a record that was there before it in the journal, before the record is
    // rewritten: undoing the append puts them back. Once per append; a record the append made needs nothing.
    void journalRewrite(qint64 index, Durability durability = Durability::Now);
    // The records appended so far on disk, the journal kept: for a batch that syncs before its commit point.
    void syncAppend();
    void commitAppend();
    void rollbackAppend();
    // A batch past its commit point whose journal could not go: the records stay, and the journal is left for the
    // next access to remove.
    void leaveAppendToJournal();
    // The bytes of the whole records, a block at a time, to `sink`, which returns false when it cannot take them. For
    // backups, under the lock.
    void copyRecords(const std::function<bool(const char*, qint64)>& sink);
    // Puts in place of every record the whole records `source` holds, under the exclusive lock: a restore.
    void replaceRecords(QIODevice& source);
    void close();

private:
    // The failure of a step, its cause from errno.
    [[noreturn]] void fail(const char* step) const;
    [[noreturn]] void failBusy() const;
    [[noreturn]] void failNotRegular(const QString& path) const;
    QString fileName() const;
    void openDescriptor(Access access);
    void closeDescriptor();
    // Whether the name still leads to the file we opened.
    bool atItsName() const;
    void lock(Access access, std::chrono::milliseconds wait);
    bool tryLock(short type);
    // A journal left by an append that never finished (its process died: we hold the lock) is undone:
    // the file is cut back to the size it records. A reader that cannot take the lock to do so reads only
    // up to that size.
    void settleJournal(Access access);
    QByteArray oldBytes(qint64 index);
    void keepRewrite(const journal::Rewrite& rewrite);
    // Puts back the bytes of a record the append rewrote. False with errno set.
    bool putBack(qint64 offset, const QByteArray& old);
    qint64 fileSize() const;
    // The bytes of the record at the position, from the stretch of the file read at once.
    const char* current();
    // Reads the stretch of the file from the position on: through a view, or into the block.
    void fillStretch();
    char* block();
    void readAhead(const char* record) const;
    // Drops the view, failing when the file was cut short under it: what it read there was not the archive.
    void closeView();
    // Forgets what was read and reads plainly from now on: the file is about to change under our hands.
    void dropStretch();

    QString m_path;
    int m_recordSize;
    int m_fd = -1;
    bool m_absent = false; // opened to read where it does not exist and cannot be made: no record
    qint64 m_position = 0;
    // Under our lock only our own writes change the length: counted once when opened.
    qint64 m_count = 0;
    qint64 m_appendFrom = -1; // the count before the append in progress, or -1
    qint64 m_rewriteAt = -1;  // the offset of the record the append rewrote, and its old bytes
    QByteArray m_rewriteOld;
    bool m_unsynced = false; // records written in the append since it was last synced
    int m_armedSlot = -1;    // where the signal handler finds the append
    // Sequential reads go through a stretch of the file read at once (the stretch): a block read from a page
    // boundary into a page-aligned buffer, as the kernel copies aligned pages at about twice the speed of
    // misaligned ones; or, for a pass that looks ahead over a large register, a view of 8 MB of the file, a
    // stretch at a time, so that the pages it touched leave the process's memory behind it.
    struct AlignedDelete {
        void operator()(char* p) const;
    };
    std::unique_ptr<char[], AlignedDelete> m_block;
    Access m_access = Access::Read;
    bool m_viewing = false;
    std::unique_ptr<MappedRegion> m_view;
    const char* m_stretch = nullptr;
    qint64 m_stretchOffset = 0; // where in the file the stretch starts
    qint64 m_stretchFirst = 0;  // the first whole record the stretch holds, and how many
    qint64 m_stretchCount = 0;
    qint64 m_readBytes = 0;   // how much the last plain read asked for
    std::vector<int> m_ahead; // offsets in a record of the bytes to read ahead, a cache line apart
};

} // namespace tallivo
