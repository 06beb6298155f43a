#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

namespace tallivo {

// Dates dd/mm/yyyy and the decimal comma whatever the system says; Windows font names mapped to
// the fonts we install, so layouts and PDFs look the same on every machine.
void applyFormatConventions();

// The toolkit's standard dialogs (files, printing, messages) take their dates, sizes and file types from the
// system's locale, which is the user's LANG: the program speaks Italian whatever it says. Called before the
// application object is made; `speakItalian` once it is, to load the toolkit's Italian words.
class ItalianToolkit {
public:
    ItalianToolkit();
    ~ItalianToolkit();
    void speakItalian();

private:
    struct Kept;
    Kept* m_kept;
};

// Sets a widget's objectName and returns it, so that controls can be created in one line.
template <class W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// A picture of ours (":/images/<svg>") drawn at `size`, its proportions kept, sharp on a screen of `ratio`.
QPixmap svgPixmap(const QString& svg, QSize size, qreal ratio = 1.0);

// Loads a text resource (help topics and the like) as UTF-8.
QString resourceText(const QString& path);

} // namespace tallivo
