#include "ui/shell/Application.h"

#include "ui/base/ErrorReport.h"
#include "ui/base/Platform.h"
#include "ui/shell/PasswordLook.h"

#include <QWidget>

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <pthread.h>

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

namespace fontConfigWarmUp {
namespace {

// A thread of the C library, not std::thread: start() may run before the C++ library has initialised.
pthread_t loader;
bool loading = false;
// Written by the loader, read once it has been joined; a plain buffer, as the loader may run before any
// constructor of this program.
char matchedFamily[256] = {};

void* load(void*) {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(passwordLook::kTextFamily));
    if (!pattern)
        return nullptr;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            std::strncpy(matchedFamily, reinterpret_cast<const char*>(family), sizeof matchedFamily - 1);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return nullptr;
}

} // namespace

void start() {
    if (!loading)
        loading = pthread_create(&loader, nullptr, load, nullptr) == 0;
}

void wait() {
    if (loading)
        pthread_join(loader, nullptr);
    loading = false;
}

QString loginFamily() {
    return loading ? QString() : QString::fromUtf8(matchedFamily);
}

} // namespace fontConfigWarmUp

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

void printShownInstant() {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    std::printf("%lld\n", static_cast<long long>(ns.count()));
    std::fflush(stdout);
}

} // namespace tallivo
