/*
 * Turns a failure escaping a button handler into a message: onClick ties the click to runGuarded,
 * which catches anything thrown and hands it to reportFailure for its text.
 */
#include "ui/shell/ErrorReport.h"

#include "ui/shell/Platform.h"

#include <QAbstractButton>

namespace tallivo {

void reportFailure(Platform& platform, QWidget* owner, std::exception_ptr failure) {
    try {
        // Rethrowing is how the exception's type is found: a std::exception shows its own what()
        // text, anything else shows a fixed line.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        platform.error(owner, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        platform.error(owner, QStringLiteral("Errore imprevisto."));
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
    // The connection has owner as its context, so it ends when owner is destroyed; platform is
    // captured by reference and must outlive owner.
    QObject::connect(button, &QAbstractButton::clicked, owner,
                     [&platform, owner, handler = std::move(handler)] { runGuarded(platform, owner, handler); });
}

} // namespace tallivo
