#include "ui/base/LinkPicture.h"

#include "ui/base/PictureButton.h"

#include <QEvent>
#include <QPointer>

namespace tallivo {

namespace {

// Follows the mouse button on the picture rather than its pressed/released signals, which also
// fire when the pointer leaves and re-enters it: the link stays orange until the button is let go,
// as it does when pressed itself.
class PressFollower : public QObject {
public:
    PressFollower(PictureButton* picture, PictureButton* link) : QObject(picture), m_link(link) {
        picture->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!m_link)
            return false;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_link->setPressedLook(true);
        else if (event->type() == QEvent::MouseButtonRelease)
            m_link->setPressedLook(false);
        return false;
    }

private:
    QPointer<PictureButton> m_link;
};

} // namespace

void pairWithLink(PictureButton* picture, PictureButton* link) {
    new PressFollower(picture, link);
    QObject::connect(picture, &PictureButton::clicked, link, [link] { link->click(); });
}

} // namespace tallivo
