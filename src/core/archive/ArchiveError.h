#pragma once

#include "core/base/Failure.h"

#include <QString>

namespace tallivo {

// The message of an archive the system does not let us use, whatever the archive or the action.
inline const QString kArchiveErrorText =
    QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                   "Accertarsi di possedere i privilegi di scrittura nella cartella di installazione del programma.");

// Another copy of the program held the archive past the wait: the user has the rights, the file is busy.
inline const QString kArchiveBusyText = QStringLiteral(
    "Attenzione: il file di archivio è in uso da un'altra copia del programma. Riprovare tra qualche istante.");

// The notice of every card whose archive holds no record yet.
inline const QString kEmptyArchiveText = QStringLiteral("L'archivio non contiene nessuna scheda.");

// Thrown by every failing step of an access cycle. The user is told the cause (one text a cause, the same in
// the windows and tallivo-cli); `detail` says what failed, where, and what the system said, for the log.
class ArchiveError : public Failure {
public:
    enum class Cause {
        Access,       // the rights, or a cause the system does not name
        Busy,         // another copy held the lock past the wait
        NoSpace,      // the disk (or the user's quota) is full
        TooLarge,     // past the file-size limit
        ReadOnlyDisk, // a read-only mount, for a write
        Damaged,      // shorter than it was when opened, or unreadable: damaged or cut short while in use
        NotRegular,   // a link, a folder, a device where a file should be
        // A restore that died must be completed before any archive is used, and the folder cannot be written.
        RestoreBlocked,
    };

    // `fileName` (the bare name) is said in the texts that name the file.
    explicit ArchiveError(const QString& detail, Cause cause = Cause::Access, QString fileName = {});

    // The cause the system's error number stands for.
    static Cause causeOf(int errnum);

    // What the user is told of a cause.
    static QString textFor(Cause cause, const QString& fileName = {});

    Cause cause() const { return m_cause; }
    QString userText() const override { return textFor(m_cause, m_fileName); }

private:
    Cause m_cause;
    QString m_fileName;
};

// Throws the failure of a step on `path`, its cause from errno.
[[noreturn]] void throwFromErrno(const char* step, const QString& path);

// "Attenzione: Fornitori.pro non è un file normale: impossibile usarlo come archivio."
QString notRegularText(const QString& fileName);

} // namespace tallivo
