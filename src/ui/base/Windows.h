#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tallivo {

class Platform;
class WorkspaceWindow;

// The single instance of every workspace window, and the moves between them by show-and-hide. Windows find
// each other here without knowing how the set is made: the registry of the start-up (ui/shell) makes them.
class Windows {
public:
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
    virtual ~Windows();

    template <class T> T* get() {
        complete();
        for (const auto& w : m_windows)
            if (auto* t = dynamic_cast<T*>(w.get()))
                return t;
        return nullptr;
    }
    // The login window, once made; it alone exists between the start and its first paint.
    QWidget* login() const { return m_login; }
    WorkspaceWindow* menu() {
        complete();
        return m_menu;
    }
    // The workspace window of that class name ("TfrmClienti"), or null when it is not part of the
    // program (yet): the menu disables the tiles of windows that do not exist.
    WorkspaceWindow* byName(const QString& className);

    // Shows `target` cleared and maximised and hides `from`.
    void open(WorkspaceWindow* target, QWidget* from);
    // As open, for a detour: when `target` is closed, `from` comes back instead of the menu, and `then` runs once
    // it is on screen. Leaving `target` for another window forgets the way back.
    void openReturning(WorkspaceWindow* target, WorkspaceWindow* from, std::function<void()> then);
    // A workspace window was closed: the menu comes back, or the program ends if it was the menu.
    void closed(WorkspaceWindow* window);

protected:
    explicit Windows(Platform& platform) : m_platform(platform) {}
    // Builds what is missing.
    virtual void complete() = 0;

    Platform& m_platform;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    WorkspaceWindow* m_menu = nullptr;
    QWidget* m_login = nullptr;

private:
    struct Return {
        WorkspaceWindow* detour;
        WorkspaceWindow* back;
        std::function<void()> then;
    };
    std::optional<Return> m_return;
};

} // namespace tallivo
