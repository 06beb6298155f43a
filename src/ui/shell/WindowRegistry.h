#pragma once

#include "ui/shell/AppContext.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace tallivo {

class WorkspaceWindow;

// Holds the single instance of every workspace window, created once in a fixed order, and moves
// between them by show-and-hide. Dialogs are not here: each opening makes a fresh instance.
// At start only the login window is built; the others follow once it has painted, or as soon as any of
// them is asked for, whichever comes first.
class WindowRegistry {
public:
    explicit WindowRegistry(AppContext& ctx);
    ~WindowRegistry();

    // The login window alone: all the first paint needs.
    void createLogin();
    // Every window in the order of the product, the login window first (those made already are kept).
    void createAll();
    // Shows the login window (start of the run) and builds the other windows after its first paint.
    void start();

    // Shows `target` cleared and maximised and hides `from`.
    void open(WorkspaceWindow* target, QWidget* from);
    // A workspace window was closed: the menu comes back, or the program ends if it was the menu.
    void closed(WorkspaceWindow* window);

    template <class T> T* get() {
        complete();
        for (const auto& w : m_windows)
            if (auto* t = dynamic_cast<T*>(w.get()))
                return t;
        return nullptr;
    }
    // The login window, once made; it alone exists between start() and its first paint.
    QWidget* login() const { return m_login; }
    WorkspaceWindow* menu() {
        complete();
        return m_menu;
    }
    // The workspace window of that class name ("TfrmClienti"), or null when it is not part of the
    // program (yet): the menu disables the tiles of windows that do not exist.
    WorkspaceWindow* byName(const QString& className);

private:
    template <class T> T* add();
    // Builds what is missing, unless a window being built asks (it sees those made before it).
    void complete();

    AppContext& m_ctx;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    WorkspaceWindow* m_menu = nullptr;
    QWidget* m_login = nullptr;
    bool m_complete = false;
    bool m_creating = false;
};

} // namespace tallivo
