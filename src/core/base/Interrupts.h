#pragma once

#include <QByteArray>

// What a signal that ends the process (SIGINT, SIGTERM, SIGHUP) undoes first: an append cut back to where it
// started, a batch's new files removed, a half-written output removed. Every piece is set before the handler may
// run, so that the handler itself allocates nothing and calls only what a handler may call.
namespace tallivo::interrupts {

// While armed, SIGINT, SIGTERM and SIGHUP cut `fd` back to `size` and remove the append's journal
// (`journalPath`) before the process ends. Committing: the records are being made durable and the journal removed; a
// signal then ends the process at once, and whatever the journal still says is undone at the next access. A batch
// appends to several archives at once: arm returns the slot to give back (-1 when none is free: the next access
// undoes).
int armAppend(int fd, qint64 size, const QByteArray& journalPath);
// The append also rewrote a record that was there before it: a signal puts its old bytes back first. False when
// they do not fit the handler's room: a signal then leaves the append to its journal, for the next access to undo.
bool appendRewrite(int slot, qint64 offset, const QByteArray& old);
void appendCommitting(int slot);
void disarmAppend(int slot);

// While armed, the same signals remove the files a batch added beside its records (the e-invoice originals),
// as the batch's journal of them lists them: `journalFd` open on it, the names those of the folder open on
// `folderFd` (given once the batch opened it), and the journal itself removed at `journalPath`. Committing: the batch
// is past its commit point, and a signal leaves everything as it stands (appends not cut back, files and journals
// kept), for the next access to finish the batch, as after a kill.
void armBatch(int journalFd, const QByteArray& journalPath);
void batchFolder(int folderFd);
// A register the batch adds lines to: cut back to `size` (removed at `path` when that is nothing).
void batchRegister(int fd, qint64 size, const QByteArray& path);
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
void install();

} // namespace tallivo::interrupts
