/*
 * Paints a button that never takes the focus, in one of five styles, from an SVG resource and its
 * caption. It tracks the mouse button itself so that a link shows its pressed colour. The
 * constructor loads the SVG from the :/images/ resource folder when a name is given. paintEvent
 * then lays out picture and caption by style, dims everything when disabled, and lights Command,
 * Tool and Caption under the mouse. setPressedLook lets another widget drive the same pressed
 * state.
 */
#include "ui/base/PictureButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace tallivo {

PictureButton::PictureButton(const QString& name, const QString& svg, const QString& caption, Style style,
                             QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
    setObjectName(name);
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // With no svg name, m_svg stays null and every style draws only its text.
    if (!svg.isEmpty())
        m_svg = new QSvgRenderer(QStringLiteral(":/images/") + svg, this);
    m_captionColor = style == Style::Link ? QColor(0x00, 0x00, 0x8B) : QColor(0x1F, 0x3A, 0x68);
}

void PictureButton::setCaptionColor(const QColor& color) {
    m_captionColor = color;
    update();
}

void PictureButton::setPressedLook(bool pressed) {
    m_pressed = pressed;
    update();
}

QSize PictureButton::sizeHint() const {
    // A picture with no caption takes the SVG's own size; any other button falls back to 160×40.
    if (m_svg && text().isEmpty())
        return m_svg->defaultSize();
    return QSize(160, 40);
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    m_pressed = true; // a link turns orange while the button is down
    update();
    QAbstractButton::mousePressEvent(event);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    update();
    QAbstractButton::mouseReleaseEvent(event);
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The half-unit inset puts 1-unit borders on pixel centres so that they draw sharp.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A button is hot only when enabled, so a disabled button never lights under the mouse.
    const bool hot = underMouse() && isEnabled();
    if (!isEnabled())
        p.setOpacity(0.4);

    switch (m_style) {
    case Style::Picture:
        if (m_svg)
            m_svg->render(&p, QRectF(rect()));
        if (!text().isEmpty()) {
            p.setPen(m_captionColor);
            p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
        }
        break;
    case Style::Command: {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, hot ? QColor(0xE6, 0xF0, 0xFA) : Qt::white);
        g.setColorAt(1, hot ? QColor(0xCF, 0xE3, 0xF5) : QColor(0xEE, 0xF3, 0xF8));
        p.setBrush(g);
        p.setPen(QPen(QColor(0x9D, 0xB9, 0xD5), 1));
        p.drawRoundedRect(r, 6, 6);
        // The icon is square, 5 units in from top and bottom: a 40-high button gets a 30-unit icon
        // at (8,5), and its caption starts at x = 46.
        const int icon = height() - 10;
        if (m_svg)
            m_svg->render(&p, QRectF(8, 5, icon, icon));
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(9);
        p.setFont(f);
        p.setPen(m_captionColor);
        p.drawText(QRect(icon + 16, 0, width() - icon - 20, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        break;
    }
    case Style::Tool: {
        if (hot) {
            p.setBrush(QColor(0xE6, 0xF0, 0xFA));
            p.setPen(QPen(QColor(0x9D, 0xB9, 0xD5), 1));
            p.drawRoundedRect(r, 5, 5);
        }
        const int captionHeight = text().isEmpty() ? 0 : 16;
        // The icon must fit both the width less 8 and the height less caption and margins: 48×60
        // with a caption gives min(40, 38) = 38.
        const int icon = std::min(width() - 8, height() - captionHeight - 6);
        if (m_svg)
            m_svg->render(&p, QRectF((width() - icon) / 2.0, 3, icon, icon));
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(7.5);
        p.setFont(f);
        p.setPen(m_captionColor);
        p.drawText(QRect(0, height() - captionHeight - 2, width(), captionHeight), Qt::AlignCenter, text());
        break;
    }
    case Style::Caption: {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, hot ? QColor(0x5A, 0x96, 0xC8) : QColor(0x46, 0x82, 0xB4));
        g.setColorAt(1, QColor(0x1F, 0x3A, 0x68));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(r, 8, 8);
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(11);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
        break;
    }
    case Style::Link: {
        int x = 0;
        if (m_svg) {
            // The picture is a square as tall as the link, and the text starts 6 units past it.
            const int s = height();
            m_svg->render(&p, QRectF(0, 0, s, s));
            x = s + 6;
        }
        QFont f = font();
        f.setUnderline(true);
        p.setFont(f);
        // The link is orange while pressed, whether by its own press or through setPressedLook.
        p.setPen(m_pressed ? QColor(0xFF, 0x8C, 0x00) : m_captionColor);
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        break;
    }
    }
}

} // namespace tallivo
