#include "ui/shell/WindowRegistry.h"

#include "ui/contacts/Clienti.h"
#include "ui/contacts/Fornitori.h"
#include "ui/registers/RegPagamenti.h"
#include "ui/registers/Registro.h"
#include "ui/shell/Avvio.h"
#include "ui/shell/Password.h"
#include "ui/statements/StatementMenu.h"
#include "ui/widgets/WorkspaceWindow.h"

namespace tallivo {

WindowRegistry::WindowRegistry(AppContext& ctx) : m_ctx(ctx) {}

WindowRegistry::~WindowRegistry() {
    // Destroy in reverse order of creation, as the windows were made.
    while (!m_windows.empty())
        m_windows.pop_back();
}

template <class T> T* WindowRegistry::add() {
    auto window = std::make_unique<T>(m_ctx);
    T* raw = window.get();
    m_windows.push_back(std::move(window));
    return raw;
}

void WindowRegistry::createAll() {
    // The order of creation is the product's: login, main menu, then the cards and registers.
    m_login = add<TfrmPassword>();
    m_menu = add<TfrmAvvio>();
    add<TfrmClienti>();
    add<TfrmRegistro>();
    add<TfrmMenuRiepCosti>();
    add<TfrmFornitori>();
    add<TfrmRegPagamenti>();
    add<TfrmMenuRiepPagamenti>();
}

WorkspaceWindow* WindowRegistry::byName(const QString& className) const {
    for (const auto& w : m_windows)
        if (w->objectName() == className)
            if (auto* ws = dynamic_cast<WorkspaceWindow*>(w.get()))
                return ws;
    return nullptr;
}

void WindowRegistry::start() {
    if (m_login)
        m_login->show();
}

void WindowRegistry::open(WorkspaceWindow* target, QWidget* from) {
    target->prepare();
    target->showMaximized();
    target->raise();
    target->activateWindow();
    if (from && from != target)
        from->hide();
}

void WindowRegistry::closed(WorkspaceWindow* window) {
    if (window == m_menu || !m_menu) {
        m_ctx.platform.quit();
        return;
    }
    open(m_menu, window);
}

} // namespace tallivo
