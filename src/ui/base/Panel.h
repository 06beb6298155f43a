#pragma once

#include <QColor>
#include <QWidget>

namespace tallivo {

// A background panel, band or shape: a filled, optionally bordered, rounded rectangle. Moving the
// mouse over one empties the status line.
class Panel : public QWidget {
    Q_OBJECT
public:
    Panel(const QString& name, QColor fill, QWidget* parent, QColor border = QColor(), int radius = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_border;
    int m_radius;
};

} // namespace tallivo
