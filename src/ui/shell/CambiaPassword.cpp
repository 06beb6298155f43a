/*
 * A change-password dialog with three masked fields and OK and Close buttons. OK stays disabled
 * until all three fields hold non-blank text, a state rechecked on each text change and key
 * release. OK passes the three texts to PasswordStore::change and acts on each ChangeResult.
 * Success closes the dialog, while the other results report the problem and clear and refocus the
 * fields to retype, or show an error. Every field is cleared each time the dialog shows.
 */
#include "ui/shell/CambiaPassword.h"

#include "core/archive/ArchiveError.h"

#include "core/base/Text.h"
#include "core/shell/PasswordStore.h"
#include "ui/base/Conventions.h"
#include "ui/base/EnterChain.h"
#include "ui/base/ErrorReport.h"
#include "ui/shell/PasswordLook.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace tallivo {

namespace look = passwordLook;

namespace {
// This left edge and field width are shared by the labels, the fields, the buttons and the
// separator line.
constexpr int kLeft = 96;
constexpr int kFieldWidth = 281;
} // namespace

TfrmCambiaPassword::TfrmCambiaPassword(AppContext& ctx, QWidget* owner)
    : FixedDialog(owner, QStringLiteral("TfrmCambiaPassword"), QStringLiteral(" Cambia password"), QSize(411, 418)),
      m_ctx(ctx) {

    look::logo(this);
    look::padlock(this, QRect(34, 134, 44, 44));
    txtPasswordOld =
        addField(QStringLiteral("Vecchia password:"), QStringLiteral("txtPasswordOld"), lblPasswordOld, 132);
    txtPasswordNew = addField(QStringLiteral("Nuova password:"), QStringLiteral("txtPasswordNew"), lblPasswordNew, 198);
    txtConferma = addField(QStringLiteral("Conferma nuova password:"), QStringLiteral("txtConferma"), lblConferma, 264);

    // Close is placed so that its right edge meets the fields' right edge: 96+281-132 = 245, plus
    // 132 gives 377.
    cmdOK = look::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), true, this, QRect(kLeft, 348, 132, 38));
    cmdEsci = look::button(QStringLiteral("cmdEsci"), QStringLiteral("Chiudi"), false, this,
                           QRect(kLeft + kFieldWidth - 132, 348, 132, 38));
    cmdOK->setEnabled(false);

    setTabOrder(txtPasswordOld, txtPasswordNew);
    setTabOrder(txtPasswordNew, txtConferma);
    setTabOrder(txtConferma, cmdOK);
    setTabOrder(cmdOK, cmdEsci);
    new EnterChain(this, {txtPasswordOld, txtPasswordNew, txtConferma});

    onClick(cmdOK, this, m_ctx.platform, [this] { cmdOKClick(); });
    onClick(cmdEsci, this, m_ctx.platform, [this] { cmdEsciClick(); });
}

// The label's name swaps the field's first three characters for "lbl", so "txtPasswordOld" becomes
// "lblPasswordOld". The label is 20 px high and the field sits 24 px below its top. The field is
// watched through both textChanged and the key-release filter.
QLineEdit* TfrmCambiaPassword::addField(const QString& label, const QString& name, QLabel*& labelWidget, int top) {
    QString labelName = name;
    labelName.replace(0, 3, QStringLiteral("lbl"));
    labelWidget = named(new QLabel(label, this), labelName);
    labelWidget->setFont(look::textFont(13, true));
    labelWidget->setStyleSheet(QStringLiteral("color: #1F3A68;"));
    labelWidget->setGeometry(kLeft, top, kFieldWidth, 20);
    QLineEdit* edit = look::passwordEdit(name, this, QRect(kLeft, top + 24, kFieldWidth, 32));
    labelWidget->setBuddy(edit);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this] { refreshOK(); });
    return edit;
}

// Text is trimmed first, so a field holding only spaces counts as empty.
void TfrmCambiaPassword::refreshOK() {
    cmdOK->setEnabled(!trimmed(txtPasswordOld->text()).isEmpty() && !trimmed(txtPasswordNew->text()).isEmpty() &&
                      !trimmed(txtConferma->text()).isEmpty());
}

// The old password is kept. Only the two new fields are cleared, and focus goes to the new
// password.
void TfrmCambiaPassword::reenterNew(const QString& message) {
    m_ctx.platform.plain(this, message);
    txtPasswordNew->clear();
    txtConferma->clear();
    txtPasswordNew->setFocus();
}

void TfrmCambiaPassword::cmdOKClick() {
    // A PasswordStore is made on the program folder for each click.
    switch (PasswordStore(m_ctx.folder).change(txtPasswordOld->text(), txtPasswordNew->text(), txtConferma->text())) {
    case ChangeResult::Changed:
        m_ctx.platform.plain(this, kPasswordChangedText);
        accept();
        break;
    case ChangeResult::OldWrong:
        m_ctx.platform.plain(this, kPasswordOldWrongText);
        txtPasswordOld->clear();
        txtPasswordOld->setFocus();
        break;
    case ChangeResult::NotConfirmed:
        reenterNew(kPasswordNotConfirmedText);
        break;
    case ChangeResult::Forbidden:
        reenterNew(kPasswordForbiddenText);
        break;
    case ChangeResult::Error:
        m_ctx.platform.plain(this, kPasswordChangeErrorText);
        break;
    // NotRegular and RestoreBlocked are shown as error dialogs, unlike the plain messages above.
    case ChangeResult::NotRegular:
        m_ctx.platform.error(this, notRegularText(kPasswordStoreName));
        break;
    case ChangeResult::RestoreBlocked:
        m_ctx.platform.error(this, ArchiveError::textFor(ArchiveError::Cause::RestoreBlocked));
        break;
    }
}

void TfrmCambiaPassword::cmdEsciClick() {
    reject();
}

// The base showEvent runs first, then clearing the fields fires textChanged, which disables OK
// again.
void TfrmCambiaPassword::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    for (QLineEdit* edit : {txtPasswordOld, txtPasswordNew, txtConferma})
        edit->clear();
    txtPasswordOld->setFocus();
}

// The separator at y 332 falls between the last field, which ends at 264+24+32 = 320, and the
// buttons at 348.
void TfrmCambiaPassword::paintEvent(QPaintEvent*) {
    QPainter p(this);
    look::paintBackground(p, rect());
    p.setPen(QPen(QColor(0xC9, 0xD8, 0xE8), 1));
    p.drawLine(kLeft, 332, kLeft + kFieldWidth, 332);
}

// The base filter's result is returned, so key events still reach the fields.
bool TfrmCambiaPassword::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease &&
        (watched == txtPasswordOld || watched == txtPasswordNew || watched == txtConferma))
        refreshOK();
    return FixedDialog::eventFilter(watched, event);
}

} // namespace tallivo
