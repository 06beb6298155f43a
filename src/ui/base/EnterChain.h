#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace tallivo {

// Enter (either key) in one control of the chain moves the focus to the next; the last goes back
// to the first. There Enter does nothing else.
class EnterChain : public QObject {
public:
    // A ring when `ring`; otherwise Enter in the last control is left alone.
    EnterChain(QObject* owner, QList<QWidget*> chain, bool ring = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> m_chain;
};

// Enter in `from` moves the focus to `to` (the check windows send Enter to their button).
void enterMovesTo(QWidget* from, QWidget* to);

} // namespace tallivo
