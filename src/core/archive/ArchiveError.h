#pragma once

#include <QString>

#include <stdexcept>

namespace tallivo {

// The one message of every failing archive step, whatever the archive or the action.
inline const QString kArchiveErrorText =
    QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                   "Accertarsi di possedere i privilegi di scrittura nella cartella di installazione del programma.");

// The notice of every card whose archive holds no record yet.
inline const QString kEmptyArchiveText = QStringLiteral("L'archivio non contiene nessuna scheda.");

// Thrown by every failing step of an access cycle; `detail` says what failed, for diagnostics only.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const QString& detail) : std::runtime_error(detail.toStdString()) {}
};

} // namespace tallivo
