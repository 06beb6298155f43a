#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace tallivo::restorejournal {

// A restore puts several files back at once (the four archives and the password store), all or none: it first
// copies each into a temporary file beside its name (".Contatti.pro.ripristino"), and only when every copy is
// whole and on disk writes this journal, the list of the names still to replace, then renames each copy over
// its name and removes the journal. Whoever finds a journal left by a restore that died (a kill, a power cut)
// completes it before using any archive; while the restore that wrote it lives, it holds the journal's lock.

// The journal in the program folder `folder` (ending with a separator).
QString pathIn(const QString& folder);
// The copy that will take `name`'s place.
QString temporaryFor(const QString& folder, const QString& name);
// The names a restore may put back, and so the only ones a journal may list.
const QStringList& restorableNames();

// One look at the disk: whether a journal lies in the folder.
bool pending(const QString& folder);

// Completes a journal left by a restore that no longer runs; waits up to `wait` for one that still does, then
// throws ArchiveError (Busy). A journal that is not ours (unknown names, not a regular file) is said in the log
// and removed without renaming anything; the copies it would have named go with the next restore's sweep.
void complete(const QString& folder, std::chrono::milliseconds wait);

// While a restore prepares its copies, a second small file names them (".ripristino-preparazione"), locked by the
// restore while it lives: whoever opens an archive after the restore died (killed while copying, before its journal)
// removes the copies it names, and it, so that no copy is left lying until the next restore.
QString preparationIn(const QString& folder);
// One look at the disk: whether a preparation lies in the folder.
bool preparing(const QString& folder);
// Removes the copies of a restore that died while preparing them, with its preparation; nothing while it lives, or
// while a journal still owns the copies. What cannot be removed (a folder that may only be read) stays.
void sweepPreparation(const QString& folder);
// Removes the copies among `names` that no live restore holds (each copy is locked by its restore).
void removeDeadCopies(const QString& folder, const QStringList& names);

class Preparation {
public:
    // Written and locked before the first copy is made. Throws ArchiveError.
    explicit Preparation(QString folder);
    ~Preparation(); // removed: the copies are renamed or removed by then
    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;

private:
    QString m_folder;
    int m_lock = -1;
    int m_slot = -1;
};

// For the restore itself: writes the journal of `names` whole and on disk, and keeps it locked until release().
// Throws ArchiveError.
class Writer {
public:
    Writer(QString folder, QStringList names);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    // Renames every copy over its name, syncs the folder and removes the journal.
    void apply();

private:
    QString m_folder;
    QStringList m_names;
    int m_lock = -1;
};

} // namespace tallivo::restorejournal
