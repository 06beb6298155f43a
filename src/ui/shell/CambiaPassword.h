#pragma once

#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallivo {

// The change-password window: old password, new password and its confirmation. It takes the
// place of the login window while shown; Enter only moves round the three fields.
class TfrmCambiaPassword : public FixedDialog {
public:
    explicit TfrmCambiaPassword(AppContext& ctx, QWidget* owner = nullptr);

    QLabel* lblPasswordOld;
    QLineEdit* txtPasswordOld;
    QLabel* lblPasswordNew;
    QLineEdit* txtPasswordNew;
    QLabel* lblConferma;
    QLineEdit* txtConferma;
    QPushButton* cmdOK;
    QPushButton* cmdEsci;

    void cmdOKClick();
    void cmdEsciClick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addField(const QString& label, const QString& name, QLabel*& labelWidget, int top);
    void refreshOK();
    // Empties the new password and its confirmation and sends the user back to the first.
    void reenterNew(const QString& message);

    AppContext& m_ctx;
};

} // namespace tallivo
