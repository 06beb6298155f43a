#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace tallivo {

// The status line panInfo: moving the mouse over a command writes its hint; over the window, a
// panel, a background shape or a label it empties the line; other controls leave it as it is.
// A hint stays until the next mouse move changes it: there is no timer.
class StatusLine : public QObject {
public:
    StatusLine(QLabel* panInfo, const QString& startText);

    void setHint(QWidget* control, const QString& hint);
    // Watches the window and all its children created so far.
    void watch(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool clears(QWidget* w) const;

    QLabel* m_label;
    QHash<QWidget*, QString> m_hints;
};

} // namespace tallivo
