#pragma once

#include <QFunctionPointer>

namespace tallivo::cryptolibrary {

// A function of OpenSSL's crypto library, which is loaded at its first use instead of at every start: it is the
// heaviest library the program uses (its loading alone costs a start a tenth more), and only signed invoices and
// backups need it. Null when the library or the function is missing.
QFunctionPointer symbol(const char* name);

// `f` set to the function `name`; false when it is missing.
template <class F> bool resolve(F& f, const char* name) {
    f = reinterpret_cast<F>(symbol(name));
    return f != nullptr;
}

} // namespace tallivo::cryptolibrary
