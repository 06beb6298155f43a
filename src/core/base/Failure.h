#pragma once

#include "core/base/Log.h"

#include <QString>

#include <exception>
#include <stdexcept>

namespace tallivo {

// What kind of failure it is, which is what tallivo-cli's exit status says of it.
enum class FailureKind {
    Refused,  // what was asked for was looked at and turned down (a damaged backup, an invoice not issued): 1
    Unusable, // a file, a folder or an archive could not be used: 3
};

// A failure the user is told about. userText() is the Italian message the windows show and tallivo-cli
// prints; what() keeps the detail (a path, the system's text) for diagnostics and is never shown. The detail
// goes to the log of its category as the failure is made, whoever catches it.
//
// Work that goes on past a failure (the lines read before it stay) or hands it to another thread keeps it
// as a value: the std::exception_ptr of the Failure caught, null when there was none.
class Failure : public std::runtime_error {
public:
    Failure(const QLoggingCategory& category, const QString& detail) : std::runtime_error(detail.toStdString()) {
        qCWarning(category).noquote() << detail;
    }
    virtual QString userText() const = 0;
    virtual FailureKind kind() const { return FailureKind::Unusable; }
};

// The Italian message of a failure kept as a value; empty when there is none. What it holds must be a Failure:
// anything else is thrown on as it is.
QString userTextOf(const std::exception_ptr& failure);

// Writes to the log what a fault that no Failure describes says of itself (its type's text, or that it has none):
// the user reads kUnexpectedFailureText, the log keeps what happened.
void logUnexpected(const std::exception_ptr& fault);

// What the user is told of a fault that no Failure describes: never the fault's own text.
inline const QString kUnexpectedFailureText =
    QStringLiteral("Attenzione: si è verificato un errore imprevisto e l'operazione non è stata completata.");

} // namespace tallivo
