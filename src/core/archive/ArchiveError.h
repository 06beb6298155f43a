#pragma once

#include "core/archive/Failure.h"

#include <QString>

namespace tallivo {

// The one message of every failing archive step, whatever the archive or the action.
inline const QString kArchiveErrorText =
    QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                   "Accertarsi di possedere i privilegi di scrittura nella cartella di installazione del programma.");

// Another copy of the program held the archive past the wait: the user has the rights, the file is busy.
inline const QString kArchiveBusyText = QStringLiteral(
    "Attenzione: il file di archivio è in uso da un'altra copia del programma. Riprovare tra qualche istante.");

// The notice of every card whose archive holds no record yet.
inline const QString kEmptyArchiveText = QStringLiteral("L'archivio non contiene nessuna scheda.");

// Thrown by every failing step of an access cycle; `detail` says what failed, for diagnostics only.
class ArchiveError : public Failure {
public:
    enum class Cause { Access, Busy };

    explicit ArchiveError(const QString& detail, Cause cause = Cause::Access)
        : Failure(detail.toStdString()), m_cause(cause) {}

    Cause cause() const { return m_cause; }
    // What the user is told.
    QString userText() const override { return m_cause == Cause::Busy ? kArchiveBusyText : kArchiveErrorText; }

private:
    Cause m_cause;
};

} // namespace tallivo
