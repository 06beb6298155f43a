/*
 * Builds and runs the login window: a masked field, OK and Esci buttons and the Cambia password
 * link over the shared passwordLook background. OK stays disabled until the trimmed field has
 * text. OK or Enter asks PasswordStore to check the text, and the result decides between opening
 * the main menu from the window registry and showing one of several messages. Esci or closing the
 * window ends the program, and the change-password dialog runs modally while this window is
 * hidden.
 */
#include "ui/shell/Password.h"

#include "core/archive/ArchiveError.h"
#include "core/base/Text.h"
#include "core/shell/PasswordStore.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/PictureButton.h"
#include "ui/base/SvgPicture.h"
#include "ui/base/WorkspaceWindow.h"
#include "ui/shell/CambiaPassword.h"
#include "ui/shell/PasswordLook.h"
#include "ui/shell/WindowRegistry.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace tallivo {

namespace look = passwordLook;

TfrmPassword::TfrmPassword(AppContext& ctx)
    : FixedDialog(nullptr, QStringLiteral("TfrmPassword"), QStringLiteral(" Tallivo - Autenticazione"),
                  QSize(388, 405)),
      m_ctx(ctx) {
    // Every control sets its own font; the window's is theirs too from their construction, so that the
    // first start does not also load the default font.
    setFont(look::textFont(13));

    imgLogo = look::logo(this);
    look::padlock(this, QRect(34, 136, 44, 44));
    lblRigo05 = named(new QLabel(QStringLiteral("Immetti la password e premi OK."), this), QStringLiteral("lblRigo05"));
    lblRigo05->setFont(look::textFont(14, true));
    QPalette ink = lblRigo05->palette();
    ink.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x68));
    lblRigo05->setPalette(ink);
    lblRigo05->setGeometry(92, 136, 262, 44);
    lblRigo05->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    txtPassword = look::passwordEdit(QStringLiteral("txtPassword"), this, QRect(34, 198, 320, 34));
    cmdOK = look::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), true, this, QRect(34, 256, 152, 38));
    cmdEsci = look::button(QStringLiteral("cmdEsci"), QStringLiteral("Esci"), false, this, QRect(202, 256, 152, 38));

    btnCambiaPassword = new PictureButton(QStringLiteral("btnCambiaPassword"), QString(),
                                          QStringLiteral("Cambia password"), PictureButton::Style::Link, this);
    btnCambiaPassword->setFont(look::textFont(13));
    // Sized to its text plus 4 pixels and centred on the window, so only the words are clickable:
    // for a 388-wide window and a 100-pixel text, it is 104 wide at x 142.
    const int linkWidth = btnCambiaPassword->fontMetrics().horizontalAdvance(btnCambiaPassword->text()) + 4;
    btnCambiaPassword->setGeometry((width() - linkWidth) / 2, 342, linkWidth, 24);

    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdEsci);
    // Disabled at the start because the field starts empty; refreshOK enables it once text is
    // typed.
    cmdOK->setEnabled(false);

    // The filter sees Enter before the line edit does; see eventFilter.
    txtPassword->installEventFilter(this);
    connect(txtPassword, &QLineEdit::textChanged, this, [this] { refreshOK(); });
    onClick(cmdOK, this, m_ctx.platform, [this] { cmdOKClick(); });
    onClick(cmdEsci, this, m_ctx.platform, [this] { cmdEsciClick(); });
    onClick(btnCambiaPassword, this, m_ctx.platform, [this] { btnCambiaPasswordClick(); });
}

void TfrmPassword::refreshOK() {
    // A password made only of spaces does not count as typed.
    cmdOK->setEnabled(!trimmed(txtPassword->text()).isEmpty());
}

void TfrmPassword::cmdOKClick() {
    // A fresh PasswordStore on the run's folder is made for each attempt.
    switch (PasswordStore(m_ctx.folder).login(txtPassword->text())) {
    case LoginResult::Accepted:
        // With no registry or no menu, an accepted password does nothing visible.
        if (WorkspaceWindow* menu = m_ctx.windows ? m_ctx.windows->menu() : nullptr)
            m_ctx.windows->open(menu, this);
        break;
    case LoginResult::Wrong:
        m_ctx.platform.plain(this, kPasswordWrongText);
        // A wrong password empties the field and puts the caret back for another try; a read error
        // leaves the text as it is.
        txtPassword->clear();
        txtPassword->setFocus();
        break;
    case LoginResult::ReadError:
        m_ctx.platform.plain(this, kPasswordReadErrorText);
        break;
    case LoginResult::NotRegular:
        m_ctx.platform.error(this, notRegularText(kPasswordStoreName));
        break;
    case LoginResult::RestoreBlocked:
        m_ctx.platform.error(this, ArchiveError::textFor(ArchiveError::Cause::RestoreBlocked));
        break;
    }
}

void TfrmPassword::cmdEsciClick() {
    hide();
    m_ctx.platform.quit();
}

void TfrmPassword::btnCambiaPasswordClick() {
    // The two windows take turns on the screen: the login window comes back with an empty field.
    hide();
    {
        // Scoped so the change window is destroyed as soon as runModal returns, before the login
        // window comes back.
        TfrmCambiaPassword change(m_ctx);
        m_ctx.platform.runModal(change);
    }
    txtPassword->clear();
    show();
    activateWindow();
    txtPassword->setFocus();
}

void TfrmPassword::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    // Runs on every showing, the return from the change window included, so the caret is always in
    // the field.
    txtPassword->setFocus();
}

void TfrmPassword::closeEvent(QCloseEvent* event) {
    // Closed from outside (the window manager): nothing else is on the screen, so the program ends
    // as with Esci.
    FixedDialog::closeEvent(event);
    // Without this quit, closing the only visible window would leave the program running with
    // nothing on screen.
    m_ctx.platform.quit();
}

void TfrmPassword::paintEvent(QPaintEvent*) {
    QPainter p(this);
    look::paintBackground(p, rect());
    p.setPen(QPen(QColor(0xC9, 0xD8, 0xE8), 1));
    // A thin separator between the buttons, which end at 294, and the link at 342.
    p.drawLine(34, 322, 354, 322);
}

bool TfrmPassword::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPassword) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter on an empty or blank field does nothing, just as the disabled OK would.
                if (!trimmed(txtPassword->text()).isEmpty())
                    cmdOKClick();
                // Enter is consumed, so it does not also reach the dialog's own handling of Enter.
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            // Key releases refresh OK too, alongside the textChanged connection.
            refreshOK();
        }
    }
    return FixedDialog::eventFilter(watched, event);
}

} // namespace tallivo
