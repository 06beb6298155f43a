#include "ui/base/Windows.h"

#include "ui/base/Platform.h"
#include "ui/base/WorkspaceWindow.h"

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
    target->prepare();
    target->showMaximized();
    target->raise();
    target->activateWindow();
    if (from && from != target)
        from->hide();
}

void Windows::closed(WorkspaceWindow* window) {
    if (window == m_menu || !m_menu) {
        m_platform.quit();
        return;
    }
    open(m_menu, window);
}

} // namespace tallivo
