#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

namespace tallivo::batchjournal {

// A batch that appends records to several archives and adds files beside them (the e-invoice import, whose
// originals go among the attachments) keeps this journal in the program folder: the files it added, each
// named before it is made, and, once the batch is past its commit point, the word "committed". With the
// archives' own rollback journals it makes the whole batch all or nothing: should the batch die, whoever
// next opens an archive removes the files of a batch that did not commit (its records are cut back by the
// archives' journals) or finishes one that did (the archives' journals go without cutting anything). While
// the batch lives it holds the journal's lock.

// The folder below the program folder that a batch's files go in, the attachments': a journal names only bare
// files of it, which it removes only through the folder opened without following a link, so that a journal planted
// in the program folder can never make anyone remove a file elsewhere.
inline constexpr char kFilesFolder[] = "Documenti_Allegati";

// The registers of the program folder a batch may add lines to (the issued invoices', the VAT index): the journal keeps
// each one's size before the batch, and a batch that did not commit is cut back to it. Only these names: a planted
// journal cannot make anyone cut another file.
inline constexpr const char* kRegisters[] = {"FattureEmesse.csv", "IVA.csv"};

QString pathIn(const QString& folder);

// The folders whose names a batch's sync makes durable.
enum class Names { Files, AndProgramFolder };
bool pending(const QString& folder);

// Settles a journal left by a batch that no longer runs; waits up to `wait` for one that still does, then
// throws ArchiveError (Busy). `archives` are the paths of the archives whose rollback journals a committed batch
// leaves to finish.
void settle(const QString& folder, const QStringList& archives, std::chrono::milliseconds wait);

// For the batch itself. Throws ArchiveError.
class Writer {
public:
    explicit Writer(QString folder);
    ~Writer(); // a batch never finished is undone: its files go with the journal
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Names a file of the files' folder before it is made ("x.xml"); false, with errno set, when the journal cannot
    // take it (not a bare name, a folder that is a link or missing): the file must not be made then.
    bool add(const QString& name);
    // Makes a file named by add() in the files' folder, whole, under its own name: killed while it is written, it is
    // left there for the journal to remove, never as a temporary file beside it. It reaches the disk with sync().
    // False, with errno set, when it cannot be made or written (it is then removed again).
    bool write(const QString& name, const QByteArray& bytes);
    // Adds `bytes` at the end of one of kRegisters, its size before kept in the journal first. False, with errno set,
    // when it cannot; rollback() then cuts it back.
    bool appendTo(const QString& registerName, const QByteArray& bytes);
    // The same for several registers at once, whose sizes before reach the disk with one sync; `failed`, when given,
    // takes the name of the register that could not be added to.
    struct Append {
        QString registerName;
        QByteArray bytes;
    };
    bool appendTo(const std::vector<Append>& appends, QString* failed = nullptr);
    // A file the batch made and then took away again (its invoice failed).
    void forget(const QString& name);
    // Every file added on disk with its name, the registers' lines and the journal, synced together: before the
    // commit point. `alongside`, when given, runs meanwhile on the calling thread (the caller's own sync, the
    // records'); what it throws is thrown once the others are done. With Names::AndProgramFolder the program folder
    // is synced too, for the files the caller renamed into it. Throws ArchiveError.
    void sync(const std::function<void()>& alongside = {}, Names names = Names::Files);
    // The commit point: from here on the batch stands, whatever happens. The registers' lines reach the disk first.
    void markCommitted();
    // The journal goes; nothing of the batch is undone any more.
    void finish();
    // Removes every file added and the journal.
    void rollback();
    // Past the commit point, when the journal cannot go now: it stays for the next access, which finishes it.
    void abandon();

    const QStringList& added() const { return m_added; }

private:
    QString m_folder;
    int m_fd = -1;
    int m_filesFd = -1; // the files' folder, opened at the first file
    QStringList m_added;
    struct Register {
        int fd = -1;
        qint64 size = 0;
        QString path;
    };
    std::vector<Register> m_registers;
    bool m_synced = false; // the files and the registers' lines are on disk: sync() ran since the last write
    void closeRegisters();
};

} // namespace tallivo::batchjournal
