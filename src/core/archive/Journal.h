#pragma once

#include "core/base/Durability.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tallivo::journal {

// The rollback journal of an append of several records: a small file beside the archive
// ("Operazioni_Incassi.pro.import") that records the archive's size before the first new record and, when the
// action also rewrites one record that was already there (the entry an invoice is issued from), that record's
// old bytes. It is written and synced before the first write and removed after the last, so that an action cut
// short by a signal, a kill or a power cut can be undone by whoever opens the archive next.

QString pathFor(const QString& archivePath);

// True when a journal (sound or not) lies beside the archive: one stat, the common case being none.
bool exists(const QString& archivePath);

// What lies at the journal's name: whether it is a regular file (a folder or a link there is not a journal
// and is never read or removed as one), and the size it records when it is one of ours.
struct Rewrite {
    qint64 offset = 0;
    QByteArray old;
};
struct Found {
    bool regular = true;
    std::optional<qint64> size;
    std::optional<Rewrite> rewrite;
};
Found inspect(const QString& archivePath);

// Writes the journal whole (a temporary file renamed into place) and synced to disk. False on failure,
// with errno set.
bool write(const QString& archivePath, qint64 size, const std::optional<Rewrite>& rewrite = std::nullopt,
           Durability durability = Durability::Now);

// Removes the journal (and a temporary one left half-made) and syncs the folder, so that the removal
// survives a power cut. False on failure, with errno set.
bool remove(const QString& archivePath);

// The journal of a batch's new files, in the folder they are made in.
inline constexpr char kBatchJournalName[] = ".importazione-in-corso";

} // namespace tallivo::journal
