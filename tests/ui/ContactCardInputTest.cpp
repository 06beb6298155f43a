/*
 * Drives the client and supplier cards with simulated keys, focus changes and mouse moves, and
 * checks what each field shows and where the focus goes. Every slot builds a fresh Card from the
 * supplier column, so no state passes between rows. The data functions list each case once and
 * expand it per profile. The check buttons and the help button open modal dialogs through the test
 * platform, whose onModal hook inspects the dialog while it is shown.
 */
#include "ContactCardFixture.h"
#include "support/TestMain.h"

#include <QAbstractItemView>

using namespace tallivo;
using namespace tallivo::test;

class ContactCardInputTest : public QObject {
    Q_OBJECT
private slots:
    void typingRules_data();
    void typingRules();
    void digitsOnlyKeepsEditingKeys_data() { addProfiles(); }
    void digitsOnlyKeepsEditingKeys();
    void ruleTiming_data() { addProfiles(); }
    void ruleTiming();
    void provinceLeftAndEntered_data() { addProfiles(); }
    void provinceLeftAndEntered();
    void statusLine_data() { addProfiles(); }
    void statusLine();
    void enterRingAndTabOrder_data() { addProfiles(); }
    void enterRingAndTabOrder();
    void emailAndHelp_data() { addProfiles(); }
    void emailAndHelp();
    void checkButtons_data();
    void checkButtons();
};

void ContactCardInputTest::typingRules_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    struct Case {
        const char* tag;
        int cards; // 1 client, 2 supplier, 3 both
        const char* control;
        const char* typed;
        const char* shown;
    };
    // Example: "ab12cd" in the client postal code shows "AB12C", upper-cased and cut to five,
    // while the supplier card keeps "ab12c" as typed.
    const Case cases[] = {
        {"sex upper-cased, one letter", 1, "txtSesso", "mf", "M"},
        {"postal code upper-cased", 1, "txtCapRes", "ab12cd", "AB12C"},
        {"postal code as typed", 2, "txtCapRes", "ab12c", "ab12c"},
        {"codice fiscale trimmed, upper, 16", 3, "txtCodFisc", " rss mra 80a01 h501u xyz", "RSSMRA80A01H501U"},
        {"iban trimmed, upper, 27", 3, "txtIban", "it60 x0542811101000000123456789", "IT60X0542811101000000123456"},
        {"e-mail trimmed only", 3, "txtEmail", " Mario Rossi@Esempio.it ", "MarioRossi@Esempio.it"},
        {"card digits only", 3, "txtCarta", "4111-1111 abc 1111.1111", "4111111111111111"},
        {"partita iva digits, 11", 3, "txtPartitaIva", "IT 0123456789012", "01234567890"},
        {"province of birth", 1, "txtProvNasc", " mix ", "MI"},
        {"province of residence, two", 1, "txtProvRes", "rm x", "RM"},
        {"province of residence, no maximum", 2, "txtProvRes", " rmx", "RMX"},
        {"notes as typed", 3, "txtNote", "Più però ", "Più però "},
        {"accented letters stay", 1, "txtSesso", "é", "é"},
    };
    // The bit test keeps only the profiles a case names: cards 3 adds both rows, 1 only clienti
    // and 2 only fornitori.
    for (const Case& c : cases)
        for (bool supplier : {false, true})
            if (c.cards & (supplier ? 2 : 1))
                QTest::addRow("%s: %s", supplier ? "fornitori" : "clienti", c.tag)
                    << supplier << c.control << c.typed << c.shown;
}
// Text goes through the type helper into the focused control rather than setText, so the card's
// typing rules produce what is shown.
void ContactCardInputTest::typingRules() {
    QFETCH(bool, supplier);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Card card(supplier);
    QWidget* w = card.get(control);
    // A control name that a profile lacks fails here instead of crashing on a null widget.
    QVERIFY(w);
    w->setFocus();
    type(w, typed);
    QCOMPARE(textOf(w), shown);
}
// Trace: "1234", two Left moves put the cursor between 2 and 3, Backspace drops 2, Delete drops 3
// giving "14" with the cursor after 1, "x" is refused, Right moves past 4, and "9" gives "149".
void ContactCardInputTest::digitsOnlyKeepsEditingKeys() {
    QFETCH(bool, supplier);
    Card card(supplier);
    QLineEdit* carta = card.window->txtCarta;
    carta->setFocus();
    type(carta, QStringLiteral("1234"));
    QTest::keyClick(carta, Qt::Key_Left);
    QTest::keyClick(carta, Qt::Key_Left);
    QTest::keyClick(carta, Qt::Key_Backspace);
    QTest::keyClick(carta, Qt::Key_Delete);
    type(carta, QStringLiteral("x"));
    QTest::keyClick(carta, Qt::Key_Right);
    type(carta, QStringLiteral("9"));
    QCOMPARE(carta->text(), QStringLiteral("149"));
    // Return moves on to the next field of the enter ring, where txtScadeCarta follows txtCarta.
    QTest::keyClick(carta, Qt::Key_Return);
    QVERIFY(card.window->txtScadeCarta->hasFocus());
}
void ContactCardInputTest::ruleTiming() {
    QFETCH(bool, supplier);
    Card card(supplier);
    // The client card acts as the character is typed, the supplier card when the key comes up.
    for (QWidget* w : {card.get("txtCodFisc"), card.get("txtProvRes")}) {
        w->setFocus();
        QTest::keyPress(w, Qt::Key_A);
        QCOMPARE(textOf(w), supplier ? QStringLiteral("a") : QStringLiteral("A"));
        // After the release both cards show the upper-cased letter.
        QTest::keyRelease(w, Qt::Key_A);
        QCOMPARE(textOf(w), QStringLiteral("A"));
    }
}
void ContactCardInputTest::provinceLeftAndEntered() {
    QFETCH(bool, supplier);
    Card card(supplier);
    QComboBox* prov = card.window->txtProvRes;
    // Text that arrives other than by typing is trimmed and upper-cased when the field is left.
    prov->setFocus();
    // setEditText bypasses the typing rules, so only the rule applied on leaving can change it;
    // the supplier case adds spaces to check trimming too.
    prov->setEditText(supplier ? QStringLiteral(" to ") : QStringLiteral("to"));
    // Moving the focus to txtComuneRes is what leaves the province field.
    card.window->txtComuneRes->setFocus();
    QCOMPARE(prov->currentText(), QStringLiteral("TO"));

    // The client card forgets the list selection as the combo takes the focus; the text stays.
    prov->setCurrentIndex(provinceCodes().indexOf(QStringLiteral("AO")));
    prov->setFocus();
    QCOMPARE(prov->currentIndex(), supplier ? provinceCodes().indexOf(QStringLiteral("AO")) : -1);
    QCOMPARE(prov->currentText(), QStringLiteral("AO"));
    // Clearing the selection leaves the list items in place; the count is the same as before.
    QCOMPARE(prov->count(), 112);

    // Picking from the list, or coming back to the window, is not taking the focus: the pick stays.
    prov->showPopup();
    // Row 10 is picked in the open popup and confirmed with Return, which hands the focus back to
    // the combo.
    prov->view()->setCurrentIndex(prov->model()->index(10, 0));
    QTest::keyClick(prov->view(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), prov);
    QCOMPARE(prov->currentIndex(), 10);
    // Activating another window and returning restores the focus to the combo, which must not
    // count as taking the focus again.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(card.window.get());
    QVERIFY(QTest::qWaitForWindowActive(card.window.get()));
    QCOMPARE(QApplication::focusWidget(), prov);
    QCOMPARE(prov->currentIndex(), 10);
    QCOMPARE(prov->currentText(), provinceCodes().at(10));
}
void ContactCardInputTest::statusLine() {
    QFETCH(bool, supplier);
    Card card(supplier);
    // panInfo is the status line that shows the hint of the control under the mouse.
    QLabel* info = card.window->panInfo;
    QCOMPARE(info->text(), QStringLiteral("Pronto per archiviare una nuova scheda..."));
    QTest::mouseMove(card.get("cmdSalva"), QPoint(20, 10));
    QCOMPARE(info->text(), supplier ? QStringLiteral("Salva la scheda corrente in archivio.")
                                    : QStringLiteral("Salva la scheda in archivio."));
    // txtNote has no hint of its own, so the save hint stays on the line.
    QTest::mouseMove(card.window->txtNote, QPoint(5, 5));
    QCOMPARE(info->text(), supplier ? QStringLiteral("Salva la scheda corrente in archivio.")
                                    : QStringLiteral("Salva la scheda in archivio."));
    QTest::mouseMove(card.window->chkRicontatta, QPoint(5, 5));
    QVERIFY(info->text().startsWith(QStringLiteral("Spunta questa casella per")));
    // Hovering this section shape clears the line.
    QTest::mouseMove(card.window->findChild<QWidget*>(QStringLiteral("shpSezione2")), QPoint(70, 3));
    QCOMPARE(info->text(), QString());
    QTest::mouseMove(card.get("btnIban"), QPoint(5, 5));
    QCOMPARE(info->text(), supplier ? QStringLiteral("Controlla l'IBAN.") : QStringLiteral("Verifica l'IBAN."));
    QTest::mouseMove(card.window->lblPosizione, QPoint(5, 5));
    QCOMPARE(info->text(), QString());
}
void ContactCardInputTest::enterRingAndTabOrder() {
    QFETCH(bool, supplier);
    Card card(supplier);
    const QStringList ring =
        supplier ? QStringList{"txtDitta",      "txtTitolare",   "txtRecapito",  "txtIndirizzoRes", "txtProvRes",
                               "txtComuneRes",  "txtCapRes",     "txtPagamento", "txtTelCasa",      "txtTelUff",
                               "txtTelCel",     "txtFax",        "txtEmail",     "txtCodFisc",      "txtCarta",
                               "txtScadeCarta", "txtPartitaIva", "txtIban",      "txtArticoli",     "txtOfferte",
                               "txtOrdine",     "txtQuestioni",  "txtNote"}
                 : QStringList{"txtCliente",  "txtDataNasc",     "txtComuneNasc", "txtProvNasc",   "txtSesso",
                               "txtRecapito", "txtIndirizzoRes", "txtProvRes",    "txtComuneRes",  "txtCapRes",
                               "txtEstremi",  "txtTelCasa",      "txtTelUff",     "txtTelCel",     "txtFax",
                               "txtEmail",    "txtCodFisc",      "txtCarta",      "txtScadeCarta", "txtPartitaIva",
                               "txtIban",     "txtDocumento",    "txtEnteRil",    "txtDataRil",    "txtServizi",
                               "txtTariffa",  "txtTessera",      "txtQuestioni",  "txtNote"};
    // The walk starts at the field focused by Card construction, which must be the first field of
    // the ring for the comparison to hold.
    QStringList entered{QApplication::focusWidget()->objectName()};
    // One Return per field visits each and wraps back to the first: the client ring has 29 names,
    // so 30 are compared.
    for (int i = 0; i < ring.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        entered.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(entered, ring + QStringList{ring.first()});

    // Tab visits the check box between the questions and the notes.
    QStringList tabbed;
    card.window->txtQuestioni->setFocus();
    // Three Tabs from txtQuestioni reach the check box, which the enter ring skips, then the
    // notes, then wrap to the first field.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(tabbed, (QStringList{"chkRicontatta", "txtNote", ring.first()}));
    // Every field shows its yellow frame while it has the focus.
    for (const QString& name : ring) {
        card.get(name)->setFocus();
        // Frames are named "eff" plus the field name without "txt": txtNote has effNote.
        auto* frame = card.window->findChild<QWidget*>(QStringLiteral("eff") + name.mid(3));
        QVERIFY2(frame && frame->isVisible(), qPrintable(name));
    }
}
void ContactCardInputTest::emailAndHelp() {
    QFETCH(bool, supplier);
    Card card(supplier);
    card.window->txtEmail->setText(QStringLiteral("info@esempio.it"));
    card.press("btnEmail");
    // The address reaches the platform as a quoted mailto URL.
    QCOMPARE(card.app.platform.opened, QStringList{QStringLiteral("\"mailto:info@esempio.it\"")});
    QString title;
    // Registered before the press so the callback can read the title while the help dialog is
    // shown.
    card.app.platform.onModal([&](QDialog& d) { title = d.findChild<QLabel*>(QStringLiteral("lblTitolo"))->text(); });
    card.press("cmdGuida");
    QCOMPARE(card.app.platform.modals, QStringList{QStringLiteral("TfrmGuida")});
    QCOMPARE(title, supplier ? QStringLiteral("Applicazione Anagrafica Fornitori.")
                             : QStringLiteral("Applicazione Anagrafica Clienti."));
}
void ContactCardInputTest::checkButtons_data() {
    QTest::addColumn<bool>("supplier");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("handed");
    struct Case {
        const char* tag;
        const char* field;
        const char* text;
        const char* button;
        const char* window;
        const char* edit;
        const char* handed;
    };
    // Examples: " 01234567890 " in the codice fiscale field opens the partita IVA dialog with the
    // trimmed digits, while "0123456789X" and an empty code open the codice fiscale dialog
    // unchanged.
    const Case cases[] = {
        {"company code to partita IVA", "txtCodFisc", " 01234567890 ", "btnCodFisc", "TfrmPartitaIva", "txtPartitaIva",
         "01234567890"},
        {"personal code", "txtCodFisc", "RSSMRA70C12F205X", "btnCodFisc", "TfrmCodFisc", "txtCodFisc",
         "RSSMRA70C12F205X"},
        {"digits with a letter", "txtCodFisc", "0123456789X", "btnCodFisc", "TfrmCodFisc", "txtCodFisc", "0123456789X"},
        {"empty code", "txtCodFisc", "", "btnCodFisc", "TfrmCodFisc", "txtCodFisc", ""},
        {"partita IVA", "txtPartitaIva", "01234567890", "btnPartitaIva", "TfrmPartitaIva", "txtPartitaIva",
         "01234567890"},
        {"card", "txtCarta", "4111111111111111", "btnCarta", "TfrmCarta", "txtNumero", "4111111111111111"},
        {"iban", "txtIban", "IT60X0542811101000000123456", "btnIban", "TfrmIban", "txtIban",
         "IT60X0542811101000000123456"},
    };
    for (bool supplier : {false, true})
        for (const Case& c : cases)
            QTest::addRow("%s: %s", supplier ? "fornitori" : "clienti", c.tag)
                << supplier << c.field << c.text << c.button << c.window << c.edit << c.handed;
}
// Each row fills one field, presses its button and checks which dialog opened, what its edit
// received and who owns it.
void ContactCardInputTest::checkButtons() {
    QFETCH(bool, supplier);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, edit);
    QFETCH(QString, handed);
    Card card(supplier);
    card.window->edit(field)->setText(text);
    // Starts with a text no row expects, so a dialog without the named edit fails the comparison.
    QString seen = QStringLiteral("(no field)");
    QWidget* owner = nullptr;
    card.app.platform.onModal([&](QDialog& d) {
        if (auto* e = d.findChild<QLineEdit*>(edit))
            seen = e->text();
        owner = d.parentWidget();
    });
    click(card.get(button));
    QCOMPARE(card.app.platform.modals, QStringList{window});
    QCOMPARE(seen, handed);
    QCOMPARE(owner, card.window.get());
    // The dialog gets a trimmed copy; the card's own field keeps the text as set, spaces included.
    QCOMPARE(card.window->edit(field)->text(), text);
    // A check button raises no message box of its own.
    QCOMPARE(card.messages(), Messages{});
}
TALLIVO_TEST_MAIN(ContactCardInputTest)
#include "ContactCardInputTest.moc"
