// The yardstick of the start-up benchmark: an empty Qt Widgets window of the same build, gone after its first
// paint as the desktop program is with TALLIVO_EXIT_ON_SHOWN=1.
#include <QApplication>
#include <QEvent>
#include <QWidget>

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
    return app.exec();
}
