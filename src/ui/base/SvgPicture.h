#pragma once

#include <QWidget>

class QSvgRenderer;

namespace tallivo {

// A picture drawn from an SVG file over the whole of the widget. Ours rather than the toolkit's SVG widget,
// whose library the program would load at every start for this alone.
class SvgPicture : public QWidget {
public:
    SvgPicture(const QString& file, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* m_renderer;
};

} // namespace tallivo
