/*
 * Decides whether a key press may reach a digits-only field.
 */
#include "ui/base/DigitKeys.h"

#include <QKeyEvent>

namespace tallivo {

bool isDigitFieldKey(const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    const QString text = key->text();
    // A digit typed with Ctrl, Alt or Meta (such as Ctrl+1) is refused, while the keys listed
    // above pass with any modifier.
    const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !command && text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9';
}

} // namespace tallivo
