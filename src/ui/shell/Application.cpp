#include "ui/shell/Application.h"

#include "ui/shell/ErrorReport.h"
#include "ui/shell/Platform.h"

#include <QWidget>

#include <fontconfig/fontconfig.h>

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

FontConfigWarmUp::FontConfigWarmUp() : m_thread([] { FcInit(); }) {}

void FontConfigWarmUp::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

namespace {

class FirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            !m_seen) {
            m_seen = true;
            // The loop ends once this repaint, which runs to its end first, has been flushed to the screen;
            // nothing queued behind it runs.
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

void quitAfterFirstPaint(QApplication& app) {
    app.installEventFilter(new FirstPaint(&app));
}

} // namespace tallivo
