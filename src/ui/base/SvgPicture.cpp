/*
 * Draws an SVG file scaled over the whole widget, repaints whenever the renderer asks for it, and
 * sizes itself from the file, or 128 × 64 when the file is not valid.
 */
#include "ui/base/SvgPicture.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tallivo {

SvgPicture::SvgPicture(const QString& file, QWidget* parent)
    : QWidget(parent), m_renderer(new QSvgRenderer(file, this)) {
    connect(m_renderer, &QSvgRenderer::repaintNeeded, this, qOverload<>(&QWidget::update));
}

QSize SvgPicture::sizeHint() const {
    return m_renderer->isValid() ? m_renderer->defaultSize() : QSize(128, 64);
}

void SvgPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_renderer->render(&p);
}

} // namespace tallivo
