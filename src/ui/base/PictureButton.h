#pragma once

#include <QAbstractButton>
#include <QString>

class QSvgRenderer;

namespace tallivo {

// A command picture: an SVG with an optional caption drawn in it and a hand cursor. Like the
// picture buttons it stands for, it never takes the focus, so a field being edited keeps its focus
// and text until the command has read it.
class PictureButton : public QAbstractButton {
public:
    enum class Style {
        Picture, // the picture alone
        Command, // a panel with the picture at its left and the caption beside it
        Caption, // a dark tile caption
        Link,    // an underlined link, with its picture at its left
        Tool,    // a toolbar button: the picture above, the caption under it
    };

    PictureButton(const QString& name, const QString& svg, const QString& caption, Style style, QWidget* parent);

    void setCaptionColor(const QColor& color);
    // A link's picture pressed beside it turns the link orange as its own press does.
    void setPressedLook(bool pressed);
    bool pressedLook() const { return m_pressed; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSvgRenderer* m_svg = nullptr;
    Style m_style;
    QColor m_captionColor;
    bool m_pressed = false;
};

} // namespace tallivo
