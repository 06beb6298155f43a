#pragma once

#include <QFont>
#include <QString>

class QLineEdit;
class QPainter;
class QPushButton;
class QRect;
class QWidget;

namespace tallivo {
class SvgPicture;
}

namespace tallivo::passwordLook {

// The look shared by the login and the change-password windows: a light header holding the logo,
// an orange rule under it and a pale blue body with dark blue texts.
inline constexpr int kHeaderHeight = 112;

void paintBackground(QPainter& p, const QRect& area);
// The product logo centred in the header, painted from a picture rendered once.
QWidget* logo(QWidget* window);
// Renders that picture ahead of time for screens of `ratio`: the start calls it while the font
// configuration is still loading beside it, so that the login's first paint only copies it.
void prepareLogo(qreal ratio);
SvgPicture* padlock(QWidget* window, const QRect& geometry);
// A masked edit with its yellow focus frame.
QLineEdit* passwordEdit(const QString& name, QWidget* parent, const QRect& geometry);
// The confirming command is blue, the others light.
QPushButton* button(const QString& name, const QString& caption, bool primary, QWidget* parent, const QRect& geometry);
// The family the login windows ask for; see fontConfigWarmUp::loginFamily().
inline constexpr const char* kTextFamily = "Verdana";
QFont textFont(int pixelSize, bool bold = false);

} // namespace tallivo::passwordLook
