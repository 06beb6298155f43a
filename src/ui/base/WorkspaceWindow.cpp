#include "ui/base/WorkspaceWindow.h"

#include "ui/base/Windows.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>

namespace tallivo {

WorkspaceWindow::WorkspaceWindow(AppContext& ctx, const QString& name, const QString& caption, QColor gradientTop)
    : QWidget(nullptr), m_ctx(ctx), m_top(gradientTop) {
    setObjectName(name);
    setWindowTitle(caption);
    setMinimumSize(kDesignSize + QSize(10, 10));
    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("panContainer"));
    m_container->setFixedSize(kDesignSize);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_container, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

void WorkspaceWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, m_top);
    g.setColorAt(1, Qt::white);
    p.fillRect(rect(), g);
}

void WorkspaceWindow::closeEvent(QCloseEvent* event) {
    // Workspace windows are never destroyed: the registry hides them and shows the menu, or ends
    // the program when the menu itself is closed.
    event->ignore();
    if (m_ctx.windows)
        m_ctx.windows->closed(this);
    else
        hide();
}

} // namespace tallivo
