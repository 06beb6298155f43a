#pragma once

#include "core/archive/Archive.h"

#include <QString>

#include <optional>

namespace tallivo::einvoice {

// The business's own identity, which tells a sale (we are the seller) from a purchase (we are the buyer): the part
// of the business's data (Business.h, Azienda.ini in the program folder) that the import needs.
struct Identity {
    QString vat;        // partita IVA, eleven digits
    QString fiscalCode; // codice fiscale, when it differs
    QString name;
};

// Nothing when none is set (or the file holds no partita IVA).
std::optional<Identity> readIdentity(const ProgramFolder& folder);
// Written whole, the rest of the business's data kept; throws OutputError.
void writeIdentity(const ProgramFolder& folder, const Identity& identity);

// What is wrong with an identity before it is kept, in Italian; nothing when it may be kept. The partita IVA
// and the codice fiscale (when given) must pass their code checks.
std::optional<QString> identityProblem(const Identity& identity);

} // namespace tallivo::einvoice
