/*
 * Turns a failure kept as a std::exception_ptr back into what it says by rethrowing it and
 * catching it by type: the user's text of a Failure, or a log line for any other fault.
 */
#include "core/base/Failure.h"

#include "core/base/Log.h"

namespace tallivo {

QString userTextOf(const std::exception_ptr& failure) {
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& e) {
        return e.userText();
    }
}

void logUnexpected(const std::exception_ptr& fault) {
    try {
        std::rethrow_exception(fault);
    } catch (const std::exception& e) {
        qCCritical(lcProgram).noquote() << "errore imprevisto:" << QString::fromLocal8Bit(e.what());
    } catch (...) {
        qCCritical(lcProgram).noquote() << "errore imprevisto di tipo sconosciuto";
    }
}

} // namespace tallivo
