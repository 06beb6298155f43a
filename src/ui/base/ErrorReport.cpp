#include "ui/base/ErrorReport.h"

#include "core/base/Failure.h"
#include "ui/base/Platform.h"

#include <QAbstractButton>

namespace tallivo {

void reportFailure(Platform& platform, QWidget* owner, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& e) {
        platform.error(owner, e.userText());
    } catch (...) {
        // A fault no failure of ours describes: its own text would be English and name paths; the log keeps it.
        logUnexpected(failure);
        platform.error(owner, kUnexpectedFailureText);
    }
}

void runGuarded(Platform& platform, QWidget* owner, const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        reportFailure(platform, owner, std::current_exception());
    }
}

void onClick(QAbstractButton* button, QWidget* owner, Platform& platform, std::function<void()> handler) {
    QObject::connect(button, &QAbstractButton::clicked, owner,
                     [&platform, owner, handler = std::move(handler)] { runGuarded(platform, owner, handler); });
}

} // namespace tallivo
