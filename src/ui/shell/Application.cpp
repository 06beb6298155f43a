#include "ui/shell/Application.h"

#include "ui/shell/ErrorReport.h"
#include "ui/shell/Platform.h"

#include <exception>

namespace tallivo {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setQuitOnLastWindowClosed(false); // hidden workspace windows stay; the menu decides when to end
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // The last net, for a failure thrown from an event handler of our own that no command guarded.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (m_platform)
            reportFailure(*m_platform, activeWindow(), std::current_exception());
    }
    return false;
}

} // namespace tallivo
