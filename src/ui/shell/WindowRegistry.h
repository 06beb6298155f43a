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
class WindowRegistry {
public:
    explicit WindowRegistry(AppContext& ctx);
    ~WindowRegistry();

    // Creates every window in the order of the product; the first is the login window.
    void createAll();
    // Shows the login window (start of the run).
    void start();

    // Shows `target` cleared and maximised and hides `from`.
    void open(WorkspaceWindow* target, QWidget* from);
    // A workspace window was closed: the menu comes back, or the program ends if it was the menu.
    void closed(WorkspaceWindow* window);

    template <class T> T* get() const {
        for (const auto& w : m_windows)
            if (auto* t = dynamic_cast<T*>(w.get()))
                return t;
        return nullptr;
    }
    WorkspaceWindow* menu() const { return m_menu; }
    // The workspace window of that class name ("TfrmClienti"), or null when it is not part of the
    // program (yet): the menu disables the tiles of windows that do not exist.
    WorkspaceWindow* byName(const QString& className) const;

private:
    template <class T> T* add();

    AppContext& m_ctx;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    WorkspaceWindow* m_menu = nullptr;
    QWidget* m_login = nullptr;
};

} // namespace tallivo
