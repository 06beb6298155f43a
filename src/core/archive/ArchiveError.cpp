/*
 * Turns the system's error numbers into causes of archive failures, and each cause into the text
 * the user is told. throwFromErrno reads errno, maps it through causeOf and throws an ArchiveError
 * whose detail names the step, the path and the system's message for the log. The user text is
 * made later, through textFor, which hands the file name to notRegularText for a file that is not
 * regular.
 */
#include "core/archive/ArchiveError.h"

#include <cerrno>
#include <cstring>

namespace tallivo {

ArchiveError::ArchiveError(const QString& detail, Cause cause, QString fileName)
    : Failure(lcArchive(), detail), m_cause(cause), m_fileName(std::move(fileName)) {}

ArchiveError::Cause ArchiveError::causeOf(int errnum) {
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
        return Cause::NoSpace;
    case EFBIG:
        return Cause::TooLarge;
    case EROFS:
        return Cause::ReadOnlyDisk;
    case EIO:
    case ENODATA:
        return Cause::Damaged;
    // ELOOP is what open() with O_NOFOLLOW reports for a link at the name, so it counts as a file
    // that is not regular.
    case ELOOP:
        return Cause::NotRegular;
    // Any number not listed here, such as EACCES, falls back to Access and so to the generic text.
    default:
        return Cause::Access;
    }
}

void throwFromErrno(const char* step, const QString& path) {
    // errno is saved at once, before the string calls below can change it.
    const int cause = errno;
    // For step "open", path "/p/Contatti.pro" and ENOSPC, the detail reads "open /p/Contatti.pro:
    // <strerror text> (errno <number>)" and the cause is NoSpace. No file name is passed, so a
    // NotRegular error thrown here says "il file".
    throw ArchiveError(QStringLiteral("%1 %2: %3 (errno %4)")
                           .arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(cause)))
                           .arg(cause),
                       ArchiveError::causeOf(cause));
}

QString notRegularText(const QString& fileName) {
    // The rollback journal beside an archive is no archive: the user is told what it is and what to do.
    if (fileName.endsWith(QLatin1String(".pro.import")))
        return QStringLiteral("Attenzione: %1, il giornale delle importazioni dell'archivio, non è un file normale "
                              "(è una cartella o un collegamento): rimuoverlo per poter usare l'archivio.")
            .arg(fileName);
    // So is a journal of a batch or a restore: nothing is read from it, and it keeps the archives from being written.
    if (fileName == QLatin1String(".importazione-in-corso") || fileName == QLatin1String(".ripristino-in-corso"))
        return QStringLiteral("Attenzione: %1 nella cartella del programma non è un file normale (è una cartella o un "
                              "collegamento): finché c'è, gli archivi si possono leggere ma non modificare. Rimuoverlo "
                              "e riprovare.")
            .arg(fileName);
    // Any other name, such as an archive's own file, gets the plain text.
    return QStringLiteral("Attenzione: %1 non è un file normale: impossibile usarlo come archivio.").arg(fileName);
}

QString ArchiveError::textFor(Cause cause, const QString& fileName) {
    switch (cause) {
    case Cause::Access:
        // Access has no text of its own: it falls through to kArchiveErrorText below.
        break;
    case Cause::Busy:
        return kArchiveBusyText;
    case Cause::NoSpace:
        return QStringLiteral("Attenzione: impossibile scrivere nell'archivio: spazio su disco esaurito. Liberare "
                              "spazio sul disco e riprovare.");
    case Cause::TooLarge:
        return QStringLiteral("Attenzione: impossibile scrivere nell'archivio: il file ha raggiunto la dimensione "
                              "massima consentita dal sistema.");
    case Cause::ReadOnlyDisk:
        return QStringLiteral("Attenzione: impossibile scrivere nell'archivio: il disco è protetto in scrittura.");
    case Cause::Damaged:
        return QStringLiteral("Attenzione: l'archivio è danneggiato o è stato accorciato da un altro programma mentre "
                              "era in uso. Riprovare; se il problema resta, ripristinare un salvataggio di "
                              "sicurezza.");
    case Cause::NotRegular:
        // With no name given, the text says "il file" in place of the name.
        return notRegularText(fileName.isEmpty() ? QStringLiteral("il file") : fileName);
    case Cause::RestoreBlocked:
        return QStringLiteral(
            "Attenzione: un ripristino dei dati è stato interrotto e va completato prima di usare gli "
            "archivi, ma nella cartella del programma non si può scrivere (disco protetto in "
            "scrittura o privilegi mancanti). Riaprire il programma quando la cartella si può "
            "scrivere: il ripristino si completa da solo.");
    }
    return kArchiveErrorText;
}

} // namespace tallivo
