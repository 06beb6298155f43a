#pragma once

#include "core/base/Log.h"

#include <QString>

#include <stdexcept>

namespace tallivo {

// A failure the user is told about. userText() is the Italian message the windows show and tallivo-cli
// prints; what() keeps the detail (a path, the system's text) for diagnostics and is never shown. The detail
// goes to the log of its category as the failure is made, whoever catches it.
class Failure : public std::runtime_error {
public:
    Failure(const QLoggingCategory& category, const QString& detail) : std::runtime_error(detail.toStdString()) {
        qCWarning(category).noquote() << detail;
    }
    virtual QString userText() const = 0;
};

// What the user is told of a fault that no Failure describes: never the fault's own text.
inline const QString kUnexpectedFailureText =
    QStringLiteral("Attenzione: si è verificato un errore imprevisto e l'operazione non è stata completata.");

} // namespace tallivo
