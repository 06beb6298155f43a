#pragma once

#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

class QPushButton;

namespace tallivo {

class PictureButton;
class SvgPicture;

// The maker's window: the maker's artwork and the way to the maker's web site.
class TfrmSplash : public FixedDialog {
public:
    TfrmSplash(AppContext& ctx, QWidget* owner);

    SvgPicture* imgLogo;
    PictureButton* lnkWeb;
    PictureButton* imgWeb;
    QPushButton* btnChiudi;

private:
    void lnkWebClick();

    AppContext& m_ctx;
};

} // namespace tallivo
