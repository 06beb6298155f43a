/*
 * Holds the widgets and painting shared by the login windows: style sheets for the two kinds of
 * button and for the masked edit, a font family picked once, the header-and-body background, and a
 * logo rendered to a cached image. Windows call the factory functions while they are built and
 * call paintBackground from their paintEvent. prepareLogo can render the logo before the first
 * paint, and the logo widget then reuses that image as long as the screen's pixel ratio stays the
 * same.
 */
#include "ui/shell/PasswordLook.h"

#include "ui/base/Conventions.h"
#include "ui/base/FocusFrame.h"
#include "ui/base/SvgPicture.h"
#include "ui/shell/Application.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace tallivo::passwordLook {

namespace {

const QColor kInk(0x1F, 0x3A, 0x68);
const QColor kRule(0xE8, 0x89, 0x2B);

// Primary buttons: a blue gradient with bold white text, an orange border when focused, and paler
// colours when disabled.
const char* const kPrimaryStyle = R"(
QPushButton { color: white; font-weight: bold; border: 1px solid #1F3A68; border-radius: 6px;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5A96C8, stop:1 #2B4F8A); }
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6AA6D8, stop:1 #33609E); }
QPushButton:pressed { background: #1F3A68; }
QPushButton:focus { border: 2px solid #E8892B; }
QPushButton:disabled { color: #EEF3F8; border-color: #A9BCD0; background: #B7C9DB; }
)";

// Secondary buttons use the same shape and focus border, on a white-to-pale-blue gradient with
// dark text.
const char* const kSecondaryStyle = R"(
QPushButton { color: #1F3A68; font-weight: bold; border: 1px solid #9DB9D5; border-radius: 6px;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #E6EEF7); }
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F2F7FC, stop:1 #CFE3F5); }
QPushButton:pressed { background: #CFE3F5; }
QPushButton:focus { border: 2px solid #E8892B; }
)";

const char* const kEditStyle = R"(
QLineEdit { color: #1F3A68; background: white; border: 1px solid #9DB9D5; border-radius: 4px;
            padding: 0 8px; lineedit-password-character: 9679; }
QLineEdit:focus { border: 1px solid #D9A400; }
)";

} // namespace

QFont textFont(int pixelSize, bool bold) {
    // Resolved on the first call only: the family matched by fontConfigWarmUp, or kTextFamily when
    // that is empty. Later calls reuse it.
    static const QString family = [] {
        const QString matched = fontConfigWarmUp::loginFamily();
        return matched.isEmpty() ? QString::fromLatin1(kTextFamily) : matched;
    }();
    QFont f(family);
    // A pixel size, not a point size, so the text is measured in the same units as the fixed pixel
    // geometry of the windows.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void paintBackground(QPainter& p, const QRect& area) {
    QLinearGradient header(0, 0, 0, kHeaderHeight);
    header.setColorAt(0, Qt::white);
    header.setColorAt(1, QColor(0xE4, 0xEE, 0xF9));
    // Three bands from the top: the header gradient over the first 112 pixels, a 3-pixel rule at
    // 112, then the body gradient from 115 down. Only area's size is used, never its origin.
    p.fillRect(QRect(0, 0, area.width(), kHeaderHeight), header);
    p.fillRect(QRect(0, kHeaderHeight, area.width(), 3), kRule);
    QLinearGradient body(0, kHeaderHeight + 3, 0, area.height());
    body.setColorAt(0, QColor(0xF7, 0xFA, 0xFD));
    body.setColorAt(1, QColor(0xE9, 0xF0, 0xF8));
    p.fillRect(QRect(0, kHeaderHeight + 3, area.width(), area.height() - kHeaderHeight - 3), body);
}

namespace {

const QSize kLogoSize(304, 76); // the logo's own proportions, 4 : 1

QImage& logoPicture() {
    // A function-local static, so the image comes into being on first use.
    static QImage picture;
    return picture;
}

const QImage& logoFor(qreal ratio) {
    QImage& picture = logoPicture();
    // Kept as an image: a static pixmap would outlive the application that made it.
    if (picture.isNull() || !qFuzzyCompare(picture.devicePixelRatio(), ratio))
        picture = svgPixmap(QStringLiteral("logo.svg"), kLogoSize, ratio).toImage();
    return picture;
}

class LogoPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Drawn at the widget's origin; logo makes the widget kLogoSize.
        p.drawImage(QPointF(0, 0), logoFor(devicePixelRatioF()));
    }
};

} // namespace

void prepareLogo(qreal ratio) {
    // The returned image is discarded: only filling the cache matters.
    logoFor(ratio);
}

QWidget* logo(QWidget* window) {
    auto* img = named(new LogoPicture(window), QStringLiteral("imgLogo"));
    // Centred in the header: in a 388-wide window, x = (388 - 304) / 2 = 42 and y = (112 - 76) / 2
    // = 18.
    img->setGeometry(
        QRect(QPoint((window->width() - kLogoSize.width()) / 2, (kHeaderHeight - kLogoSize.height()) / 2), kLogoSize));
    // Clicks pass through the picture to the window below.
    img->setAttribute(Qt::WA_TransparentForMouseEvents);
    return img;
}

SvgPicture* padlock(QWidget* window, const QRect& geometry) {
    auto* img = named(new SvgPicture(QStringLiteral(":/images/lucchetto.svg"), window), QStringLiteral("imgLucchetto"));
    img->setGeometry(geometry);
    img->setAttribute(Qt::WA_TransparentForMouseEvents);
    return img;
}

QLineEdit* passwordEdit(const QString& name, QWidget* parent, const QRect& geometry) {
    auto* edit = named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QLatin1String(kEditStyle));
    edit->setFont(textFont(15));
    edit->setGeometry(geometry);
    FocusFrame::attach(edit);
    return edit;
}

QPushButton* button(const QString& name, const QString& caption, bool primary, QWidget* parent, const QRect& geometry) {
    auto* b = named(new QPushButton(caption, parent), name);
    // primary chooses the blue style, otherwise the light one.
    b->setStyleSheet(QLatin1String(primary ? kPrimaryStyle : kSecondaryStyle));
    b->setFont(textFont(13, true));
    b->setCursor(Qt::PointingHandCursor);
    b->setGeometry(geometry);
    return b;
}

} // namespace tallivo::passwordLook
