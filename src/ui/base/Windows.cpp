#include "ui/base/Windows.h"

#include "ui/base/Platform.h"
#include "ui/base/WorkspaceWindow.h"

#include <QTimer>

namespace tallivo {

Windows::~Windows() {
    // Destroy in reverse order of creation, as the windows were made.
    while (!m_windows.empty())
        m_windows.pop_back();
}

WorkspaceWindow* Windows::byName(const QString& className) {
    complete();
    for (const auto& w : m_windows)
        if (w->objectName() == className)
            if (auto* ws = dynamic_cast<WorkspaceWindow*>(w.get()))
                return ws;
    return nullptr;
}

void Windows::open(WorkspaceWindow* target, QWidget* from) {
    if (m_return && from == m_return->detour && target != m_return->back)
        m_return.reset();
    target->prepare();
    target->showMaximized();
    target->raise();
    target->activateWindow();
    if (from && from != target)
        from->hide();
}

void Windows::openReturning(WorkspaceWindow* target, WorkspaceWindow* from, std::function<void()> then) {
    open(target, from);
    m_return = Return{target, from, std::move(then)};
}

void Windows::closed(WorkspaceWindow* window) {
    if (m_return && m_return->detour == window) {
        const Return back = std::move(*m_return);
        m_return.reset();
        open(back.back, window);
        // Once the window it comes back to is on screen, as if the user had come back to it.
        QTimer::singleShot(0, back.back, back.then);
        return;
    }
    if (window == m_menu || !m_menu) {
        m_platform.quit();
        return;
    }
    open(m_menu, window);
}

} // namespace tallivo
