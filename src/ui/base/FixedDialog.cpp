/*
 * Builds a dialog of fixed size whose title bar carries no buttons, recentres it each time it is
 * shown, and drops Escape so that only the dialog's own commands close it. When asked, and when
 * there is an owner, it centres on the owner's top window frame; otherwise it centres on the
 * primary screen's available area.
 */
#include "ui/base/FixedDialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace tallivo {

FixedDialog::FixedDialog(QWidget* owner, const QString& name, const QString& caption, QSize size, bool centreOnOwner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_centreOnOwner(centreOnOwner) {
    setObjectName(name);
    setWindowTitle(caption);
    setFixedSize(size);
    // The object is kept after closing, so the same dialog can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void FixedDialog::showEvent(QShowEvent* event) {
    QRect area;
    if (m_centreOnOwner && parentWidget())
        area = parentWidget()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        // Centre the frame, not the client area, so that a second showing lands where the first did.
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tallivo
