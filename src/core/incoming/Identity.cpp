/*
 * Maps the business data record to and from the identity the import uses, and checks an identity
 * before it is stored.
 */
#include "core/incoming/Identity.h"

#include "core/fatturapa/OutgoingText.h"
#include "core/issuing/Business.h"

namespace tallivo::einvoice {

std::optional<Identity> readIdentity(const ProgramFolder& folder) {
    const std::optional<Business> b = readBusiness(folder);
    if (!b)
        return std::nullopt;
    return Identity{b->vat, b->fiscalCode, b->name};
}

void writeIdentity(const ProgramFolder& folder, const Identity& identity) {
    // The rest of the business's data stays as it is.
    Business b = readBusiness(folder).value_or(Business());
    // The fiscal code is upper-cased and the name's whitespace collapsed, so what is stored
    // matches what identityProblem checked.
    b.vat = identity.vat;
    b.fiscalCode = identity.fiscalCode.toUpper();
    b.name = identity.name.simplified();
    writeBusiness(folder, b);
}

std::optional<QString> identityProblem(const Identity& identity) {
    if (std::optional<QString> problem = vatProblem(identity.vat, kOfTheBusiness))
        return problem;
    // An empty fiscal code passes; when given, it is upper-cased first, as writeIdentity stores
    // it.
    if (!identity.fiscalCode.isEmpty())
        return fiscalCodeProblem(identity.fiscalCode.toUpper(), kOfTheBusiness);
    return std::nullopt;
}

} // namespace tallivo::einvoice
