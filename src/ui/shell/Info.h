#pragma once

#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

class QLabel;
class QPushButton;

namespace tallivo {

class PictureButton;
class SvgPicture;

// The information window of the main menu: what the program is, where its data live and how to
// write to the maker.
class TfrmInfo : public FixedDialog {
public:
    TfrmInfo(AppContext& ctx, QWidget* owner);

    SvgPicture* imgLogo;
    QLabel* lblTitolo;
    QLabel* lblCartella; // the program folder in use
    SvgPicture* imgWarning;
    SvgPicture* imgUtente;
    PictureButton* lnkWeb;
    PictureButton* imgEmail;
    QPushButton* btnChiudi;

    // The "mailto:" text handed to the shell: subject and body as they are, in double quotes.
    static QString mailText();

private:
    void lnkWebClick();

    AppContext& m_ctx;
};

} // namespace tallivo
