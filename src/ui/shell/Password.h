#pragma once

#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallivo {

class PictureButton;
class SvgPicture;

// The login window, main window of the program and the only one shown at start. A correct
// password opens the main menu; "Cambia password" swaps it with the change-password window.
class TfrmPassword : public FixedDialog {
public:
    explicit TfrmPassword(AppContext& ctx);

    QWidget* imgLogo;
    QLabel* lblRigo05;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdEsci;
    PictureButton* btnCambiaPassword;

    void cmdOKClick();
    void cmdEsciClick();
    void btnCambiaPasswordClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshOK();

    AppContext& m_ctx;
};

} // namespace tallivo
