#include "ui/base/LongWork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace tallivo {
namespace {

constexpr int kShowAfterMs = 500;
constexpr int kRefreshMs = 50;

// Input for the window is dropped while its work runs; the progress dialog keeps its own.
class InputGate : public QObject {
public:
    InputGate(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~InputGate() override { qApp->removeEventFilter(this); }
    QWidget* allowed = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (allowed && (widget == allowed || allowed->isAncestorOf(widget))))
            return false;
        if (widget->window() == m_window) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QWidget* m_window;
};

// The bar of work that may not be stopped stays until the work ends: Esc and the window's close would otherwise
// hide it and leave the window taking no input with nothing on screen.
class WorkDialog : public QProgressDialog {
public:
    WorkDialog(const QString& label, Stopping stopping, QWidget* parent)
        : QProgressDialog(label, QStringLiteral("Annulla"), 0, 1000, parent), m_stopping(stopping) {
        if (stopping == Stopping::NotOffered)
            setCancelButton(nullptr);
    }
    void reject() override {
        if (m_stopping == Stopping::Allowed)
            QProgressDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_stopping == Stopping::Allowed)
            QProgressDialog::closeEvent(event);
        else
            event->ignore();
    }

private:
    Stopping m_stopping;
};

} // namespace

bool runLongWork(QWidget* window, const QString& label, const std::function<void(const WorkProgress&)>& work,
                 Stopping stopping) {
    QWidget* top = window->window();
    std::atomic<qint64> done{0}, total{0};
    std::atomic<bool> cancelled{false};
    std::exception_ptr failure;
    QEventLoop loop;
    InputGate gate(top);

    std::thread worker([&] {
        try {
            work([&](qint64 d, qint64 t) {
                done = d;
                total = t;
                return !cancelled.load();
            });
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    QProgressDialog* dialog = nullptr;
    QTimer showTimer, refresh;
    const auto update = [&] {
        if (!dialog)
            return;
        const qint64 t = total.load();
        // Work that does not count its units (a copy of every archive) shows a bar that moves without a figure.
        dialog->setMaximum(t > 0 ? 1000 : 0);
        dialog->setValue(t > 0 ? int(done.load() * 1000 / t) : 0);
    };
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &loop, [&] {
        dialog = new WorkDialog(label, stopping, top);
        dialog->setObjectName(QStringLiteral("dlgAvanzamento"));
        dialog->setWindowTitle(QStringLiteral(" Tallivo"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setMinimumWidth(360);
        gate.allowed = dialog;
        QObject::connect(dialog, &QProgressDialog::canceled, &loop, [&] {
            cancelled = true;
            dialog->setLabelText(QStringLiteral("Annullamento in corso..."));
            if (auto* button = dialog->findChild<QPushButton*>())
                button->setEnabled(false);
        });
        update();
        // Over the window it belongs to, wherever the window manager would put a window of its own.
        if (top->isVisible()) {
            dialog->adjustSize();
            dialog->move(top->frameGeometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
        }
        dialog->show();
        refresh.start(kRefreshMs);
    });
    QObject::connect(&refresh, &QTimer::timeout, &loop, update);
    showTimer.start(kShowAfterMs);
    loop.exec();
    worker.join();
    showTimer.stop();
    refresh.stop();
    delete dialog;
    if (failure)
        std::rethrow_exception(failure);
    return !cancelled.load();
}

} // namespace tallivo
