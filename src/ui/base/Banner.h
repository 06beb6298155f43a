#pragma once

#include <QWidget>

namespace tallivo {

// The title banner of a dialog: the product's mark and the dialog's title on a navy band.
class Banner : public QWidget {
public:
    Banner(const QString& name, const QString& title, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

} // namespace tallivo
