#pragma once

#include "ui/shell/AppContext.h"
#include "ui/widgets/FixedDialog.h"

class QLabel;
class QPushButton;
class QSvgWidget;

namespace tallivo {

class PictureButton;

// The information window of the main menu: what the program is, where its data live and how to
// write to the maker.
class TfrmInfo : public FixedDialog {
public:
    TfrmInfo(AppContext& ctx, QWidget* owner);

    QSvgWidget* imgLogo;
    QLabel* lblTitolo;
    QLabel* lblCartella; // the program folder in use
    QSvgWidget* imgWarning;
    QSvgWidget* imgUtente;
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
