#pragma once

namespace tallivo {

class PictureButton;

// The picture beside a link acts as the link: pressing it turns the link orange, releasing it turns
// the link dark blue again, and its click is the link's click.
void pairWithLink(PictureButton* picture, PictureButton* link);

} // namespace tallivo
