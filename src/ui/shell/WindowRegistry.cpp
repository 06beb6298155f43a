#include "ui/shell/WindowRegistry.h"

#include "ui/base/WorkspaceWindow.h"
#include "ui/contacts/Clienti.h"
#include "ui/contacts/Fornitori.h"
#include "ui/registers/RegPagamenti.h"
#include "ui/registers/Registro.h"
#include "ui/shell/Avvio.h"
#include "ui/shell/Password.h"
#include "ui/statements/StatementMenu.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QTimer>

#include <functional>

namespace tallivo {

WindowRegistry::WindowRegistry(AppContext& ctx) : Windows(ctx.platform), m_ctx(ctx) {}

template <class T> T* WindowRegistry::add() {
    auto window = std::make_unique<T>(m_ctx);
    T* raw = window.get();
    m_windows.push_back(std::move(window));
    return raw;
}

void WindowRegistry::createLogin() {
    if (!m_login)
        m_login = add<TfrmPassword>();
}

void WindowRegistry::createAll() {
    if (m_complete || m_creating)
        return;
    // The order of creation is the product's: login, main menu, then the cards and registers.
    createLogin();
    m_creating = true;
    m_menu = add<TfrmAvvio>();
    add<TfrmClienti>();
    add<TfrmRegistro>();
    add<TfrmMenuRiepCosti>();
    add<TfrmFornitori>();
    add<TfrmRegPagamenti>();
    add<TfrmMenuRiepPagamenti>();
    m_creating = false;
    m_complete = true;
}

void WindowRegistry::complete() {
    createAll();
}

namespace {

// Runs once, after the first paint of the window it watches has been handled.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> then) : QObject(window), m_then(std::move(then)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // A timer, not a posted call: it fires once the events already queued (a quit among them)
            // have been handled.
            auto* timer = new QTimer(parent());
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, timer, [timer, then = m_then] {
                timer->deleteLater();
                then();
            });
            timer->start(0);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

void WindowRegistry::start() {
    createLogin();
    // The program's icon and the other windows come once the login has painted: the icon engine and the
    // windows behind the login are not needed for its first sight.
    new AfterFirstPaint(m_login, [this] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/icona.svg")));
        createAll();
    });
    m_login->show();
}

} // namespace tallivo
