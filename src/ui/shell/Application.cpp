#include "ui/shell/Application.h"

#include "ui/shell/Platform.h"

#include <exception>

namespace tallivo {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setQuitOnLastWindowClosed(false); // hidden workspace windows stay; the menu decides when to end
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (m_platform)
            m_platform->error(activeWindow(), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (m_platform)
            m_platform->error(activeWindow(), QStringLiteral("Errore imprevisto."));
    }
    return false;
}

} // namespace tallivo
