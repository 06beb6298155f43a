/*
 * Makes a picture button act as part of its link: a press shows the link pressed, a release
 * restores it, and a click clicks the link.
 */
#include "shell/LinkPicture.h"

#include "shell/PictureButton.h"

namespace tallivo {

void pairWithLink(PictureButton* picture, PictureButton* link) {
    QObject::connect(picture, &PictureButton::pressed, link, [link] { link->setPressedLook(true); });
    QObject::connect(picture, &PictureButton::released, link, [link] { link->setPressedLook(false); });
    QObject::connect(picture, &PictureButton::clicked, link, [link] { link->click(); });
}

} // namespace tallivo
