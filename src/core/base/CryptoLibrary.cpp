/*
 * Loads the crypto library once, at the first lookup, and resolves functions from it; a failed
 * load is kept as null, so later lookups return null.
 */
#include "core/base/CryptoLibrary.h"

#include <QLibrary>

#include <openssl/opensslv.h>

namespace tallivo::cryptolibrary {

QFunctionPointer symbol(const char* name) {
    // A static local is set up once, even across threads, so a failed load is never tried again.
    static QLibrary* const library = [] {
        auto* lib = new QLibrary(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR); // loaded to the end of the process
        if (!lib->load()) {
            delete lib;
            return static_cast<QLibrary*>(nullptr);
        }
        return lib;
    }();
    return library ? library->resolve(name) : nullptr;
}

} // namespace tallivo::cryptolibrary
