#pragma once

#include "core/validators/Verdict.h"
#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

#include <QFont>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallivo {

class SvgPicture;

// What differs between the four check windows, and nothing else.
struct CheckProfile {
    QString windowName;   // "TfrmCodFisc"
    QString caption;      // " Controllo codice fiscale"
    QString title;        // the instruction in lblTitolo
    QString editName;     // "txtCodFisc"
    int maxLength;        // characters that can be typed
    QFont font;           // of the edit
    bool digitKeysOnly;   // keys other than 0-9, Backspace, Delete, Left and Right are discarded
    bool trimUpperTyping; // after each typed change the text is trimmed and its a-z upper-cased
    Verdict (*check)(const QString& text);
};

// A check window: the opener fills the edit, the user may correct it and presses Controlla. A wrong
// length leaves the window open on the edit; a verdict is shown and closes it.
class CheckWindow : public FixedDialog {
public:
    SvgPicture* imgLogo;
    QLabel* lblTitolo;
    QPushButton* btnControlla;
    QPushButton* btnChiudi;

protected:
    CheckWindow(AppContext& ctx, QWidget* owner, const CheckProfile& profile);
    QLineEdit* edit() const { return m_edit; }

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnControllaClick();
    void editTyping();
    void editChanged(const QString& text);

    AppContext& m_ctx;
    CheckProfile m_profile;
    QLineEdit* m_edit;
    bool m_limitTyping = false;
};

} // namespace tallivo
