#pragma once

#include <QString>

#include <optional>

namespace tallivo::journal {

// The rollback journal of an append of several records: a small file beside the archive
// ("Operazioni_Incassi.pro.import") that records the archive's size before the first new record. It is
// written and synced before the first record and removed after the last, so that an append cut short by a
// signal, a kill or a power cut can be undone by whoever opens the archive next.

QString pathFor(const QString& archivePath);

// True when a journal (sound or not) lies beside the archive: one stat, the common case being none.
bool exists(const QString& archivePath);

// What lies at the journal's name: whether it is a regular file (a folder or a link there is not a journal
// and is never read or removed as one), and the size it records when it is one of ours.
struct Found {
    bool regular = true;
    std::optional<qint64> size;
};
Found inspect(const QString& archivePath);

// Writes the journal whole (a temporary file renamed into place) and synced to disk. False on failure,
// with errno set.
bool write(const QString& archivePath, qint64 size);

// Removes the journal (and a temporary one left half-made) and syncs the folder, so that the removal
// survives a power cut. False on failure, with errno set.
bool remove(const QString& archivePath);

// While armed, SIGINT, SIGTERM and SIGHUP cut `fd` back to `size` and remove the journal before the
// process ends. Committing: the records are being made durable and the journal removed; a signal then
// ends the process at once, and whatever the journal still says is undone at the next access. A batch appends to
// several archives at once: arm returns the slot to give back (-1 when none is free: the next access undoes).
int arm(int fd, qint64 size, const QString& archivePath);
void committing(int slot);
void disarm(int slot);

// While armed, the same signals remove the files a batch added beside its records (the e-invoice originals),
// as the batch's journal of them lists them: `journalFd` open on it, `folder` (with a separator) the folder its
// relative names start from. Committing: the batch is past its commit point, and nothing is removed.
inline constexpr char kBatchJournalName[] = ".importazione-in-corso";
void armBatch(int journalFd, const QByteArray& folder);
void batchCommitting();
void disarmBatch();

// While armed, the same signals remove the temporary file of a whole file being written (a spreadsheet, a
// PDF, the copies a restore prepares), so that an interrupted output leaves nothing behind. A few can be armed
// at once: armOutput returns the slot to disarm, or -1 when every slot is taken (the file is then left to the
// sweep of the next write).
int armOutput(const QByteArray& temporaryPath);
void disarmOutput(int slot);

// Installs the handlers of SIGINT, SIGTERM and SIGHUP (a signal that is ignored stays ignored). Called
// once by each executable at start.
void installInterruptGuard();

} // namespace tallivo::journal
