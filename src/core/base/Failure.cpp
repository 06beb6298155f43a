#include "core/base/Failure.h"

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

} // namespace tallivo
