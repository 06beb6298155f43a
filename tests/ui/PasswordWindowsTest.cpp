/*
 * Drives the login and change-password windows through a TestApp whose platform layer records
 * messages, modal dialogs and quit requests instead of showing them. Each case builds a Started,
 * which writes the password store into the test folder, starts the windows and waits for the login
 * window to be active. Change-window cases go through withChangeWindow, which registers a modal
 * handler before clicking, so their checks run while the dialog is still open. Assertions compare
 * the recorded messages, visibility, focus and the store bytes on disk. That last check means a
 * refused change also proves the file was left exactly as written.
 */
#include "core/archive/ArchiveError.h"
#include "core/shell/Crypt.h"
#include "core/shell/PasswordStore.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/base/PictureButton.h"
#include "ui/base/WorkspaceWindow.h"
#include "ui/shell/CambiaPassword.h"
#include "ui/shell/Password.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace tallivo;
using namespace tallivo::test;

namespace {

// Store contents in section/key/value form with CRLF line ends. changeSucceeds expects the same
// layout after a change, with only the value replaced.
const QByteArray kInitialStore = "[Accesso]\r\nValore=42FDAA310B9A47AEFE7ABC39CFDF\r\n";

// The program at start: the login window shown and active, the others made after its first paint.
struct Started {
    TestApp app;
    TfrmPassword* login = nullptr;

    // An empty array writes no file at all. The "no store" row of loginRefused and
    // changeStoreUnreadable both depend on this.
    explicit Started(const QByteArray& store = kInitialStore) {
        if (!store.isEmpty())
            app.tmp.write(kPasswordStoreName, store);
        app.windows.start();
        login = dynamic_cast<TfrmPassword*>(app.windows.login());
        QVERIFY(login);
        QVERIFY(QTest::qWaitForWindowActive(login));
    }
    // Wraps one Plain message in the list shape the platform records, so it can be compared
    // directly with platform.messages.
    Messages plain(const QString& text) const { return {{MessageKind::Plain, text}}; }
};

// Opens the change window from the login window and hands it to `use` while it is shown.
void withChangeWindow(Started& s, const std::function<void(TfrmCambiaPassword&)>& use) {
    // Proves the handler actually ran. If the click opened no modal, the lambda would be skipped
    // silently and only this flag would reveal it.
    bool used = false;
    // The handler must be registered before the click, because the dialog runs modally inside
    // click() and the checks have to happen during that call.
    s.app.platform.onModal([&](QDialog& d) {
        auto* change = dynamic_cast<TfrmCambiaPassword*>(&d);
        QVERIFY(change);
        QVERIFY(QTest::qWaitForWindowActive(change));
        // While the change window is up, the login window is hidden.
        QVERIFY(!s.login->isVisible());
        used = true;
        use(*change);
    });
    click(s.login->btnCambiaPassword);
    QVERIFY(used);
    // modals records the object name of each modal shown, so its last entry must be the change
    // window.
    QCOMPARE(s.app.platform.modals.back(), QStringLiteral("TfrmCambiaPassword"));
}

// Types into the three fields in order: old, new, confirmation. OK's enabled state follows these
// edits.
void fill(TfrmCambiaPassword& w, const QString& oldText, const QString& newText, const QString& confirmation) {
    type(w.txtPasswordOld, oldText);
    type(w.txtPasswordNew, newText);
    type(w.txtConferma, confirmation);
}

} // namespace

// QtTest runs the private slots in declaration order. Each _data slot supplies rows to the slot of
// the same name without the suffix.
class PasswordWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void loginWindowAtStart();
    void onlyTheLoginBeforeTheFirstPaint();
    void loginAccepted_data();
    void loginAccepted();
    void loginRefused_data();
    void loginRefused();
    void loginReadError();
    void enterInLogin();
    void esciEndsTheProgram();
    void changeOKButton_data();
    void changeOKButton();
    void changeEnterRing();
    void changeRefused_data();
    void changeRefused();
    void changeSucceeds();
    void changeStoreUnreadable();
    void closingChangeEmptiesLogin();
};

// Covers the starting state: title, fixed size, masked input holding focus, and the menu hidden.
// Two blanks leave OK disabled; typing "a" enables it, so a blank-only field does not count as
// input.
void PasswordWindowsTest::loginWindowAtStart() {
    Started s;
    QCOMPARE(s.login->windowTitle(), QStringLiteral(" Tallivo - Autenticazione"));
    QCOMPARE(s.login->size(), QSize(388, 405));
    QVERIFY(s.login->isVisible());
    QVERIFY(!s.app.windows.menu()->isVisible());
    QVERIFY(s.login->txtPassword->hasFocus());
    QCOMPARE(s.login->txtPassword->echoMode(), QLineEdit::Password);
    QVERIFY(control(s.login, "effPassword")->isVisible());
    QVERIFY(!s.login->cmdOK->isEnabled());
    type(s.login->txtPassword, QStringLiteral("  "));
    QVERIFY(!s.login->cmdOK->isEnabled());
    type(s.login->txtPassword, QStringLiteral("a"));
    QVERIFY(s.login->cmdOK->isEnabled());
}

// Only the login window is built before it shows; the rest follow its first paint, or come at once when
// asked for sooner (a password typed ahead).
void PasswordWindowsTest::onlyTheLoginBeforeTheFirstPaint() {
    // Collects top-level widgets whose object names start with "Tfrm" and sorts them, so the
    // comparison does not depend on creation order.
    const auto topLevels = [] {
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(QLatin1String("Tfrm")))
                names.append(w->objectName());
        names.sort();
        return names;
    };
    const QStringList everyWindow{"TfrmAvvio",         "TfrmClienti",           "TfrmFornitori",
                                  "TfrmMenuRiepCosti", "TfrmMenuRiepPagamenti", "TfrmPassword",
                                  "TfrmRegPagamenti",  "TfrmRegistro"};
    {
        TestApp app;
        app.windows.start();
        // Right after start only the login exists. QTRY_COMPARE then spins the event loop until
        // the first paint has built the remaining seven.
        QCOMPARE(topLevels(), QStringList{"TfrmPassword"});
        QTRY_COMPARE(topLevels(), everyWindow);
    }
    TestApp app;
    app.tmp.write(kPasswordStoreName, kInitialStore);
    app.windows.start();
    auto* login = dynamic_cast<TfrmPassword*>(app.windows.login());
    login->txtPassword->setText(QStringLiteral("primaccessouno"));
    login->cmdOKClick();
    QCOMPARE(topLevels(), everyWindow);
    QVERIFY(app.windows.menu()->isVisible());
}

void PasswordWindowsTest::loginAccepted_data() {
    QTest::addColumn<QString>("typed");
    // The rows show that acceptance ignores letter case and surrounding blanks.
    QTest::newRow("lower case") << QStringLiteral("primaccessouno");
    QTest::newRow("mixed case, blanks around") << QStringLiteral("  PrimAccessoUNO ");
}

void PasswordWindowsTest::loginAccepted() {
    QFETCH(QString, typed);
    Started s;
    type(s.login->txtPassword, typed);
    click(s.login->cmdOK);
    QCOMPARE(s.app.platform.messages, Messages{});
    QVERIFY(s.app.windows.menu()->isVisible());
    QVERIFY(!s.login->isVisible());
    QCOMPARE(s.login->txtPassword->text(), typed); // the hidden login window is not cleared
}

void PasswordWindowsTest::loginRefused_data() {
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QString>("typed");
    // Three different causes give the same wrong-password message: wrong text, no store file, or a
    // section without the Valore key.
    QTest::newRow("wrong") << kInitialStore << QStringLiteral("primaccesso");
    QTest::newRow("no store") << QByteArray() << QStringLiteral("primaccessouno");
    QTest::newRow("no key") << QByteArray("[Accesso]\r\n") << QStringLiteral("x");
}

void PasswordWindowsTest::loginRefused() {
    QFETCH(QByteArray, store);
    QFETCH(QString, typed);
    Started s(store);
    type(s.login->txtPassword, typed);
    click(s.login->cmdOK);
    QCOMPARE(s.app.platform.messages, s.plain(kPasswordWrongText));
    QVERIFY(s.login->isVisible());
    QVERIFY(!s.app.windows.menu()->isVisible());
    // After a refusal the field is emptied and focused, which also disables OK again.
    QCOMPARE(s.login->txtPassword->text(), QString());
    QVERIFY(s.login->txtPassword->hasFocus());
    QVERIFY(!s.login->cmdOK->isEnabled());
}

void PasswordWindowsTest::loginReadError() {
    // A Valore the login cannot read yields kPasswordReadErrorText rather than the wrong-password
    // text. Unlike a refusal, the typed password stays in the field.
    Started s("[Accesso]\r\nValore=42FDAQ\r\n");
    type(s.login->txtPassword, QStringLiteral("primaccessouno"));
    click(s.login->cmdOK);
    QCOMPARE(s.app.platform.messages, s.plain(kPasswordReadErrorText));
    QVERIFY(s.login->isVisible());
    QCOMPARE(s.login->txtPassword->text(), QStringLiteral("primaccessouno"));
}

void PasswordWindowsTest::enterInLogin() {
    Started s;
    // Enter on a blank-only field does nothing: no message, and the window stays.
    type(s.login->txtPassword, QStringLiteral("   "));
    pressEnter(s.login->txtPassword);
    QCOMPARE(s.app.platform.messages, Messages{});
    QVERIFY(s.login->isVisible());

    type(s.login->txtPassword, QStringLiteral("sbagliata"));
    pressEnter(s.login->txtPassword);
    QCOMPARE(s.app.platform.takeMessages(), s.plain(kPasswordWrongText));

    type(s.login->txtPassword, QStringLiteral("PRIMACCESSOUNO"));
    // Sends Qt::Key_Enter directly through QTest rather than via pressEnter. Upper-case text is
    // accepted here too.
    QTest::keyClick(s.login->txtPassword, Qt::Key_Enter);
    QCOMPARE(s.app.platform.messages, Messages{});
    QVERIFY(s.app.windows.menu()->isVisible());
    QVERIFY(!s.login->isVisible());
}

// Esci requests exactly one quit from the platform and hides the login without ever showing the
// menu.
void PasswordWindowsTest::esciEndsTheProgram() {
    Started s;
    click(s.login->cmdEsci);
    QCOMPARE(s.app.platform.quits, 1);
    QVERIFY(!s.login->isVisible());
    QVERIFY(!s.app.windows.menu()->isVisible());
}

void PasswordWindowsTest::changeOKButton_data() {
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("enabled");
    // OK is enabled only when all three fields hold non-blank text; the "blank new" row shows that
    // blanks alone are not enough.
    QTest::newRow("all three") << "a"
                               << "b"
                               << "c" << true;
    QTest::newRow("no old") << ""
                            << "b"
                            << "c" << false;
    QTest::newRow("blank new") << "a"
                               << "  "
                               << "c" << false;
    QTest::newRow("no confirmation") << "a"
                                     << "b"
                                     << "" << false;
}

void PasswordWindowsTest::changeOKButton() {
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, confirmation);
    QFETCH(bool, enabled);
    Started s;
    withChangeWindow(s, [&](TfrmCambiaPassword& w) {
        // Title, size and the initially disabled OK are checked here, since every row opens the
        // window anyway.
        QCOMPARE(w.windowTitle(), QStringLiteral(" Cambia password"));
        QCOMPARE(w.size(), QSize(411, 418));
        QVERIFY(!w.cmdOK->isEnabled());
        fill(w, oldText, newText, confirmation);
        QCOMPARE(w.cmdOK->isEnabled(), enabled);
    });
}

// Enter moves focus from old to new to confirmation and back to old, and the matching eff… control
// becomes visible with each field.
void PasswordWindowsTest::changeEnterRing() {
    Started s;
    withChangeWindow(s, [&](TfrmCambiaPassword& w) {
        QVERIFY(w.txtPasswordOld->hasFocus());
        QVERIFY(control(&w, "effPasswordOld")->isVisible());
        fill(w, QStringLiteral("primaccessouno"), QStringLiteral("nuova"), QStringLiteral("nuova"));
        pressEnter(w.txtPasswordOld);
        QVERIFY(w.txtPasswordNew->hasFocus());
        QVERIFY(control(&w, "effPasswordNew")->isVisible());
        pressEnter(w.txtPasswordNew);
        QVERIFY(w.txtConferma->hasFocus());
        // Enter in the last field goes round again and never confirms.
        pressEnter(w.txtConferma);
        QVERIFY(w.txtPasswordOld->hasFocus());
        QVERIFY(w.isVisible());
        QCOMPARE(s.app.platform.messages, Messages{});
    });
    // Enter never submitted anything, so the store file is still the initial bytes.
    QCOMPARE(s.app.tmp.read(kPasswordStoreName), kInitialStore);
}

void PasswordWindowsTest::changeRefused_data() {
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("oldEmptied"); // otherwise the new password and its confirmation
    // A wrong old password empties only the old field. The other two rows keep the old text and
    // empty new and confirmation instead. A confirmation differing only in case is refused, so
    // this comparison, unlike the login one, is case-sensitive. "€" lies outside the 0–255 range
    // and is forbidden.
    QTest::newRow("old wrong") << "primaccesso"
                               << "nuova"
                               << "nuova" << kPasswordOldWrongText << true;
    QTest::newRow("confirmation differs in case") << "primaccessouno"
                                                  << "nuova"
                                                  << "Nuova" << kPasswordNotConfirmedText << false;
    QTest::newRow("code above 255") << "PrimAccessoUno"
                                    << "prezzo€"
                                    << "prezzo€" << kPasswordForbiddenText << false;
}

void PasswordWindowsTest::changeRefused() {
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(bool, oldEmptied);
    Started s;
    withChangeWindow(s, [&](TfrmCambiaPassword& w) {
        fill(w, oldText, newText, confirmation);
        click(w.cmdOK);
        QCOMPARE(s.app.platform.messages, s.plain(message));
        QVERIFY(w.isVisible());
        if (oldEmptied) {
            QCOMPARE(w.txtPasswordOld->text(), QString());
            QCOMPARE(w.txtPasswordNew->text(), newText);
            QVERIFY(w.txtPasswordOld->hasFocus());
        } else {
            QCOMPARE(w.txtPasswordOld->text(), oldText);
            QCOMPARE(w.txtPasswordNew->text(), QString());
            QCOMPARE(w.txtConferma->text(), QString());
            QVERIFY(w.txtPasswordNew->hasFocus());
        }
        // Every refusal empties at least one field, so OK is always disabled afterwards.
        QVERIFY(!w.cmdOK->isEnabled());
    });
    // A refused change must leave the store byte for byte as it was written.
    QCOMPARE(s.app.tmp.read(kPasswordStoreName), kInitialStore);
}

void PasswordWindowsTest::changeSucceeds() {
    Started s;
    withChangeWindow(s, [&](TfrmCambiaPassword& w) {
        fill(w, QStringLiteral("primaccessouno"), QStringLiteral(" Nuova Chiave "), QStringLiteral("Nuova Chiave"));
        click(w.cmdOK);
        QCOMPARE(s.app.platform.messages, s.plain(kPasswordChangedText));
        QVERIFY(!w.isVisible());
    });
    QCOMPARE(s.app.tmp.read(kPasswordStoreName),
             "[Accesso]\r\nValore=" + scramble(QStringLiteral("NUOVA CHIAVE")).toLatin1() + "\r\n");
    // Once the change window closes, the login becomes active again with focus on its field, and
    // the lower-case form of the new password logs in.
    QVERIFY(QTest::qWaitForWindowActive(s.login));
    QVERIFY(s.login->txtPassword->hasFocus());
    type(s.login->txtPassword, QStringLiteral("nuova chiave"));
    click(s.login->cmdOK);
    // The single message is kPasswordChangedText from the change itself, so the successful login
    // adds none.
    QCOMPARE(s.app.platform.messages.size(), size_t(1));
    QVERIFY(s.app.windows.menu()->isVisible());
}

void PasswordWindowsTest::changeStoreUnreadable() {
    // No store file is written, and a directory takes its name. Saving then reports an Error built
    // by notRegularText, and the window keeps the typed text.
    Started s{QByteArray()};
    QVERIFY(QDir(s.app.tmp.dir()).mkdir(kPasswordStoreName));
    withChangeWindow(s, [&](TfrmCambiaPassword& w) {
        fill(w, QStringLiteral("primaccessouno"), QStringLiteral("nuova"), QStringLiteral("nuova"));
        click(w.cmdOK);
        QCOMPARE(s.app.platform.messages, (Messages{{MessageKind::Error, notRegularText(kPasswordStoreName)}}));
        QVERIFY(w.isVisible());
        QCOMPARE(w.txtPasswordNew->text(), QStringLiteral("nuova"));
    });
}

// Text typed in the login does not carry into the old field. Esci closes the change window and
// returns to a login that is emptied, focused and has OK disabled, with the store untouched.
void PasswordWindowsTest::closingChangeEmptiesLogin() {
    Started s;
    type(s.login->txtPassword, QStringLiteral("scritta prima"));
    withChangeWindow(s, [&](TfrmCambiaPassword& w) {
        QCOMPARE(w.txtPasswordOld->text(), QString());
        type(w.txtPasswordOld, QStringLiteral("qualcosa"));
        click(w.cmdEsci);
        QVERIFY(!w.isVisible());
    });
    QCOMPARE(s.app.platform.messages, Messages{});
    QVERIFY(s.login->isVisible());
    QCOMPARE(s.login->txtPassword->text(), QString());
    QVERIFY(!s.login->cmdOK->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(s.login));
    QVERIFY(s.login->txtPassword->hasFocus());
    QCOMPARE(s.app.tmp.read(kPasswordStoreName), kInitialStore);
}

// The test class is declared in this .cpp, so its moc output has to be included here for
// Q_OBJECT's meta code.
TALLIVO_TEST_MAIN(PasswordWindowsTest)
#include "PasswordWindowsTest.moc"
