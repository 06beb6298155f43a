#pragma once

#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tallivo {

class PictureButton;
class SvgPicture;

// The help window, one for every topic: the opener writes the title and the text, then shows it.
class TfrmGuida : public FixedDialog {
public:
    TfrmGuida(AppContext& ctx, QWidget* owner);

    SvgPicture* imgLogo;
    QLabel* lblTitolo;
    QPlainTextEdit* txtGuida;
    PictureButton* lnkWeb;
    PictureButton* imgPDF;
    QPushButton* btnChiudi;

private:
    void lnkWebClick();

    AppContext& m_ctx;
};

// Opens the help window on a topic (":/help/<topic>.txt") with its title, modally over `owner`.
void showHelp(AppContext& ctx, QWidget* owner, const QString& title, const QString& topic);
// The same, with the topic's title from the table of help topics.
void showHelp(AppContext& ctx, QWidget* owner, const QString& topic);

} // namespace tallivo
