// The yardstick of the start-up benchmark: an empty Qt Widgets window of the same build, gone after its first
// paint as the desktop program is with TALLIVO_EXIT_ON_SHOWN=1, and printing as it does the steady clock's
// nanoseconds once that paint is done.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class QuitOnPaint : public QWidget {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QCoreApplication::exit(0); // once this repaint has been flushed, as the desktop program does
        }
        return QWidget::event(e);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QuitOnPaint window;
    window.resize(640, 480);
    window.show();
    const int code = app.exec();
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    std::printf("%lld\n", static_cast<long long>(ns.count()));
    std::fflush(stdout);
    return code;
}
