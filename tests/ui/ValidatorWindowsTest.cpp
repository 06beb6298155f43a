/*
 * Checks the four number-check windows as a user meets them: their captions and controls, what
 * typing does to the edit, and what Controlla and Chiudi do. create builds any of the four by
 * object name and hands back the window together with its edit, so the data-driven check runs one
 * path for all of them. It fills the edit as an opener would, shows the window, moves the caret to
 * the end, types, presses Controlla, and compares the message the test platform recorded. In every
 * row a valid or wrong number gives one message and closes the window, while a length or empty
 * error keeps it open with the focus back in the edit.
 */
#include "support/TestMain.h"
#include "support/ValidatorTexts.h"
#include "support/ui/TestApp.h"
#include "ui/validators/Carta.h"
#include "ui/validators/CodFisc.h"
#include "ui/validators/Iban.h"
#include "ui/validators/PartitaIva.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using namespace tallivo;
using namespace tallivo::test;
using test::Message;
using test::Messages;

namespace {

// A check window of the kind named, with its edit reached through the window's own member.
struct Opened {
    // Sole owner of the window, which is built with no parent.
    std::unique_ptr<CheckWindow> window;
    // Points into the window, so it is only usable while window lives.
    QLineEdit* edit;
};

// Matches on the object name, and any name other than the first three builds a TfrmIban. A
// misspelt name in a data row therefore fails as an IBAN window rather than at creation.
Opened create(const QString& name, AppContext& ctx) {
    if (name == QLatin1String("TfrmCodFisc")) {
        auto* w = new TfrmCodFisc(ctx, nullptr);
        return {std::unique_ptr<CheckWindow>(w), w->txtCodFisc};
    }
    if (name == QLatin1String("TfrmPartitaIva")) {
        auto* w = new TfrmPartitaIva(ctx, nullptr);
        return {std::unique_ptr<CheckWindow>(w), w->txtPartitaIva};
    }
    if (name == QLatin1String("TfrmCarta")) {
        auto* w = new TfrmCarta(ctx, nullptr);
        return {std::unique_ptr<CheckWindow>(w), w->txtNumero};
    }
    auto* w = new TfrmIban(ctx, nullptr);
    return {std::unique_ptr<CheckWindow>(w), w->txtIban};
}

} // namespace

class ValidatorWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void look_data();
    void look();
    void check_data();
    void check();
    void enterGoesToControlla();
    void digitKeysStillEdit();
    void longerFilledTextOnlyShrinks();
    void chiudiClosesSilently();
};

void ValidatorWindowsTest::look_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("editName");
    QTest::addColumn<QString>("title");
    // Each caption begins with a blank, which the comparison with windowTitle requires.
    QTest::newRow("codice fiscale") << "TfrmCodFisc"
                                    << " Controllo codice fiscale"
                                    << "txtCodFisc"
                                    << "Immettere il codice fiscale e premere il pulsante di controllo.";
    QTest::newRow("partita IVA") << "TfrmPartitaIva"
                                 << " Controllo partita IVA"
                                 << "txtPartitaIva"
                                 << "Immettere il numero di partita IVA e premere il pulsante di controllo.";
    QTest::newRow("carta") << "TfrmCarta"
                           << " Controllo carta di credito"
                           << "txtNumero"
                           << "Immettere il numero di carta di credito e premere il pulsante di controllo.";
    QTest::newRow("IBAN") << "TfrmIban"
                          << " Controllo IBAN"
                          << "txtIban"
                          << "Immettere l'IBAN e premere il pulsante di controllo.";
}

void ValidatorWindowsTest::look() {
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, editName);
    QFETCH(QString, title);
    test::TestApp app;
    Opened o = create(window, app.ctx);
    o.window->show();
    // The window must be exposed before the focus check at the end can hold.
    QVERIFY(QTest::qWaitForWindowExposed(o.window.get()));
    QCOMPARE(o.window->objectName(), window);
    QCOMPARE(o.window->windowTitle(), caption);
    QCOMPARE(o.edit->objectName(), editName);
    // Title, buttons and logo are looked up by object name, so renaming one breaks this test even
    // if the window looks the same.
    QCOMPARE(test::control<QLabel>(o.window.get(), "lblTitolo")->text(), title);
    QCOMPARE(test::control<QPushButton>(o.window.get(), "btnControlla")->text(), QStringLiteral("Controlla"));
    QCOMPARE(test::control<QPushButton>(o.window.get(), "btnChiudi")->text(), QStringLiteral("Chiudi"));
    QVERIFY(test::control(o.window.get(), "imgLogo"));
    QVERIFY(o.edit->hasFocus());
}

// `filled` is what the opener puts into the edit, `typed` what the user types after it; `shown` is
// the edit's text when Controlla is pressed.
void ValidatorWindowsTest::check_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("filled");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Message>("message");
    QTest::addColumn<bool>("closes");
    // Valid results are expected as Notices; length, empty and wrong results are expected as
    // Warnings.
    const auto notice = [](const QString& t) { return Message{MessageKind::Notice, t}; };
    const auto warning = [](const QString& t) { return Message{MessageKind::Warning, t}; };

    const Message cfValid = notice(QStringLiteral("Il codice fiscale digitato è VALIDO."));
    const Message cfWrong = warning(QStringLiteral("Attenzione: il codice fiscale digitato è ERRATO."));
    // Typed lower case becomes upper case and typed blanks are dropped. Text filled in before
    // showing is kept as given and still judged valid.
    QTest::newRow("cf lower case typed") << "TfrmCodFisc"
                                         << ""
                                         << "rssmra85t10a562s"
                                         << "RSSMRA85T10A562S" << cfValid << true;
    QTest::newRow("cf blanks typed around") << "TfrmCodFisc"
                                            << ""
                                            << " rssmra85t10a562s "
                                            << "RSSMRA85T10A562S" << cfValid << true;
    // Typing stops at 16 characters, so the final X never reaches the edit.
    QTest::newRow("cf typing stops at 16") << "TfrmCodFisc"
                                           << ""
                                           << "RSSMRA85T10A562SX"
                                           << "RSSMRA85T10A562S" << cfValid << true;
    QTest::newRow("cf filled in lower case") << "TfrmCodFisc"
                                             << "rssmra85t10a562s"
                                             << ""
                                             << "rssmra85t10a562s" << cfValid << true;
    // A wrong code still closes the window. Only the too-short and empty cases keep it open.
    QTest::newRow("cf last letter changed") << "TfrmCodFisc"
                                            << "RSSMRA85T10A562T"
                                            << ""
                                            << "RSSMRA85T10A562T" << cfWrong << true;
    QTest::newRow("cf 15 characters") << "TfrmCodFisc"
                                      << ""
                                      << "RSSMRA85T10A562"
                                      << "RSSMRA85T10A562" << warning(kCfLength) << false;
    QTest::newRow("cf empty") << "TfrmCodFisc"
                              << ""
                              << ""
                              << "" << warning(kCfLength) << false;

    // Only digits get in while typing, so the letters, the dash and the blank vanish, leaving 11
    // digits.
    QTest::newRow("piva other keys discarded")
        << "TfrmPartitaIva"
        << ""
        << "0123a4560 -157x"
        << "01234560157" << notice(kPivaValid + QStringLiteral("Milano 1.")) << true;
    // The valid message is kPivaValid followed by an office text that depends on the number. With
    // no known office, only the full stop follows.
    QTest::newRow("piva office 120") << "TfrmPartitaIva"
                                     << "12345671205"
                                     << ""
                                     << "12345671205" << notice(kPivaValid + QStringLiteral("Bologna 2.")) << true;
    QTest::newRow("piva unknown office") << "TfrmPartitaIva"
                                         << "12345670009"
                                         << ""
                                         << "12345670009" << notice(kPivaValid + QStringLiteral(".")) << true;
    QTest::newRow("piva wrong last digit") << "TfrmPartitaIva"
                                           << ""
                                           << "01234560158"
                                           << "01234560158" << warning(kPivaWrong) << true;
    // A filled-in blank is kept, so the text has 11 characters. It passes the length check and is
    // reported wrong rather than short.
    QTest::newRow("piva blank filled in") << "TfrmPartitaIva"
                                          << "0123456 157"
                                          << ""
                                          << "0123456 157" << warning(kPivaWrong) << true;
    QTest::newRow("piva 10 digits") << "TfrmPartitaIva"
                                    << ""
                                    << "0123456015"
                                    << "0123456015" << warning(kPivaLength) << false;
    // A codice fiscale field of 12 digits opens this window: it is not cut to 11 and checked.
    QTest::newRow("piva 12 digits filled in") << "TfrmPartitaIva"
                                              << "012345601570"
                                              << ""
                                              << "012345601570" << warning(kPivaLength) << false;

    // Filled-in blanks stay, and the message quotes the number with them. The next row types the
    // same kind of blanks, which are dropped, so its message quotes 16 bare digits.
    QTest::newRow("carta blanks filled in")
        << "TfrmCarta"
        << "4111 1111 1111 1111"
        << ""
        << "4111 1111 1111 1111"
        << notice(QStringLiteral("Il numero di carta di credito 4111 1111 1111 1111 risulta valido.\r\n\r\n"
                                 "La carta di credito è del tipo Visa."))
        << true;
    QTest::newRow("carta blanks not typed")
        << "TfrmCarta"
        << ""
        << "5500 0000 0000 0004"
        << "5500000000000004"
        << notice(QStringLiteral("Il numero di carta di credito 5500000000000004 risulta valido.\r\n\r\n"
                                 "La carta di credito è del tipo MasterCard."))
        << true;
    // A number can pass the check while its type cannot be found; the second paragraph then says
    // so.
    QTest::newRow("carta without type") << "TfrmCarta"
                                        << "3900000000000005"
                                        << ""
                                        << "3900000000000005"
                                        << notice(QStringLiteral(
                                               "Il numero di carta di credito 3900000000000005 risulta valido.\r\n\r\n"
                                               "Non è possibile determinare il tipo della carta di credito."))
                                        << true;
    QTest::newRow("carta wrong") << "TfrmCarta"
                                 << ""
                                 << "6011111111111118"
                                 << "6011111111111118"
                                 << warning(QStringLiteral("Attenzione: il numero digitato risulta ERRATO!\r\n\r\n"
                                                           "Non è quindi possibile fornire informazioni relative al "
                                                           "tipo di carta di credito."))
                                 << true;
    // An empty edit is the only card case that keeps the window open.
    QTest::newRow("carta empty") << "TfrmCarta"
                                 << ""
                                 << ""
                                 << ""
                                 << warning(QStringLiteral("Attenzione: immettere il numero di carta di credito prima "
                                                           "di premere il pulsante di controllo."))
                                 << false;

    const Message ibanValid = notice(QStringLiteral("L'IBAN digitato è VALIDO."));
    QTest::newRow("iban lower case typed") << "TfrmIban"
                                           << ""
                                           << "it60x0542811101000000123456"
                                           << "IT60X0542811101000000123456" << ibanValid << true;
    // A typed blank is trimmed away at once, so the groups close up.
    QTest::newRow("iban groups typed") << "TfrmIban"
                                       << ""
                                       << "IT60 X054 2811 1010 0000 0123 456"
                                       << "IT60X0542811101000000123456" << ibanValid << true;
    // Filled-in blanks count towards the length: 27 characters plus 6 blanks make 33, which gets
    // the length warning. In the next row, 22 characters plus 5 blanks make 27, which passes and
    // is checked as valid.
    QTest::newRow("iban groups filled in") << "TfrmIban"
                                           << "IT60 X054 2811 1010 0000 0123 456"
                                           << ""
                                           << "IT60 X054 2811 1010 0000 0123 456" << warning(kIbanLength) << false;
    QTest::newRow("iban 27 with blanks") << "TfrmIban"
                                         << "DE89 3704 0044 0532 0130 00"
                                         << ""
                                         << "DE89 3704 0044 0532 0130 00" << ibanValid << true;
    QTest::newRow("iban digits swapped") << "TfrmIban"
                                         << ""
                                         << "IT60X0542811101000000123465"
                                         << "IT60X0542811101000000123465"
                                         << warning(QStringLiteral("Attenzione: l'IBAN digitato è ERRATO!")) << true;
}

void ValidatorWindowsTest::check() {
    QFETCH(QString, window);
    QFETCH(QString, filled);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(Message, message);
    QFETCH(bool, closes);
    test::TestApp app;
    Opened o = create(window, app.ctx);
    // Setting the text before showing stands for the opener. Text set this way skips the typing
    // rules, which is why filled rows keep blanks, lower case and extra length.
    o.edit->setText(filled);
    o.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(o.window.get()));
    // end(false) moves the caret to the end without selecting, so typed text is appended instead
    // of replacing what was filled.
    o.edit->end(false);
    test::type(o.edit, typed);
    QCOMPARE(o.edit->text(), shown);

    test::click(o.window->btnControlla);
    // Exactly one message is expected, of that kind and text.
    QCOMPARE(app.platform.messages, Messages{message});
    QCOMPARE(o.window->isVisible(), !closes);
    // A window that stays open must hand the focus back to the edit for correction.
    if (!closes)
        QVERIFY(o.edit->hasFocus());
}

void ValidatorWindowsTest::enterGoesToControlla() {
    test::TestApp app;
    TfrmIban w(app.ctx, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // 26 characters, one short of the 27 in the valid IBANs above, so the later check fails on
    // length.
    test::type(w.txtIban, QStringLiteral("IT60X054281110100000012345"));
    // Enter in the edit only moves the focus to Controlla: no message yet, and the window stays.
    test::pressEnter(w.txtIban);
    QVERIFY(w.btnControlla->hasFocus());
    QVERIFY(app.platform.messages.empty());
    QVERIFY(w.isVisible());
    // Enter on Controlla runs the check: the length warning, and back to the edit.
    test::pressEnter(w.btnControlla);
    QCOMPARE(app.platform.messages, (Messages{{MessageKind::Warning, kIbanLength}}));
    QVERIFY(w.txtIban->hasFocus());
}

void ValidatorWindowsTest::digitKeysStillEdit() {
    test::TestApp app;
    TfrmPartitaIva w(app.ctx, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Trace: "01239", Backspace leaves "0123", two Lefts put the caret after "01", and Delete
    // removes "2" to leave "013". Home is ignored, so the typed 9 lands after "01".
    test::type(w.txtPartitaIva, QStringLiteral("01239"));
    QTest::keyClick(w.txtPartitaIva, Qt::Key_Backspace);
    QTest::keyClick(w.txtPartitaIva, Qt::Key_Left);
    QTest::keyClick(w.txtPartitaIva, Qt::Key_Left);
    QTest::keyClick(w.txtPartitaIva, Qt::Key_Delete);
    QTest::keyClick(w.txtPartitaIva, Qt::Key_Home); // discarded: the caret stays
    test::type(w.txtPartitaIva, QStringLiteral("9"));
    QCOMPARE(w.txtPartitaIva->text(), QStringLiteral("0193"));
}

void ValidatorWindowsTest::longerFilledTextOnlyShrinks() {
    test::TestApp app;
    TfrmPartitaIva w(app.ctx, nullptr);
    // 13 digits are filled in, two more than the 11 that typing allows.
    w.txtPartitaIva->setText(QStringLiteral("0123456015799"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.txtPartitaIva->end(false);
    // The typed 1 is refused because the text is already past the limit.
    test::type(w.txtPartitaIva, QStringLiteral("1"));
    QCOMPARE(w.txtPartitaIva->text(), QStringLiteral("0123456015799"));
    // Three Backspaces leave 10 digits. The typed 7 makes 11 and the 9 is refused, which gives
    // 01234560157.
    QTest::keyClick(w.txtPartitaIva, Qt::Key_Backspace);
    QTest::keyClick(w.txtPartitaIva, Qt::Key_Backspace);
    QTest::keyClick(w.txtPartitaIva, Qt::Key_Backspace);
    test::type(w.txtPartitaIva, QStringLiteral("79"));
    QCOMPARE(w.txtPartitaIva->text(), QStringLiteral("01234560157"));
}

void ValidatorWindowsTest::chiudiClosesSilently() {
    test::TestApp app;
    TfrmCodFisc w(app.ctx, nullptr);
    // A valid code is filled in, yet Chiudi hides the window without any message.
    w.txtCodFisc->setText(QStringLiteral("RSSMRA85T10A562S"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    test::click(w.btnChiudi);
    QVERIFY(!w.isVisible());
    QVERIFY(app.platform.messages.empty());
}

TALLIVO_TEST_MAIN(ValidatorWindowsTest)
#include "ValidatorWindowsTest.moc"
