/*
 * Drives the two register cards, receipts and payments, through the same OperationCard interface,
 * one test per behaviour and most of them run for both registers. The Op fixture opens the chosen
 * card from the menu and activates it. It can fill an archive with numbered records and count what
 * was written. Tests press commands by control name and read back the fake platform's messages and
 * modals, or the stored records. The platform's clock fixes the blank card's date and the date
 * picker's starting day.
 */
#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/base/PictureButton.h"
#include "ui/registers/Calendario.h"
#include "ui/registers/RegPagamenti.h"
#include "ui/registers/Registro.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tallivo;
using namespace tallivo::test;

namespace {

// Shared opening of every missing-field warning; each row of saveRefusedInOrder_data adds the
// field it names.
const QString kNeed = QStringLiteral("Attenzione: per salvare la scheda è necessario indicare ");

// One register card, the single instance of the registry, shown as after opening it from the menu.
struct Op {
    TestApp app;
    OperationCard* card;
    ArchiveKind kind;

    // The card must be active before tests check focus, which is why the constructor waits for
    // activation.
    explicit Op(bool payments) {
        app.createAll();
        card = payments ? static_cast<OperationCard*>(app.window<TfrmRegPagamenti>())
                        : static_cast<OperationCard*>(app.window<TfrmRegistro>());
        // The archive kind comes from the card's own profile, so layout, party field and stored
        // records all follow the card.
        kind = card->profile().archive;
        app.windows.open(card, app.windows.menu());
        QApplication::setActiveWindow(card);
        QVERIFY(QTest::qWaitForWindowActive(card));
    }

    const RecordLayout& layout() const { return archiveInfo(kind).layout; }
    // The party field is "Cliente" for receipts and "Fornitore" otherwise; its control is "txt"
    // plus that name.
    QString party() const {
        return kind == ArchiveKind::Incassi ? QStringLiteral("Cliente") : QStringLiteral("Fornitore");
    }
    QLineEdit* field(const QString& name) const { return control<QLineEdit>(card, name); }
    void press(const QString& name) { click(control(card, name)); }
    Messages messages() { return app.platform.takeMessages(); }

    // Builds record n with every field derived from n. For n = 2 this gives party "Parte 2",
    // CodFisc "01234567892", Data "02/03/2024", Codice "C-2" and File01 "fattura2.pdf". The date
    // pattern is only a valid date for n up to 9.
    Record record(int n) const {
        Record r(layout());
        r.setText(party(), QStringLiteral("Parte %1").arg(n));
        r.setText(u"CodFisc", QStringLiteral("0123456789%1").arg(n));
        r.setText(u"Data", QStringLiteral("0%1/03/2024").arg(n));
        r.setText(u"Codice", QStringLiteral("C-%1").arg(n));
        r.setText(u"Servizi", QStringLiteral("Servizio %1").arg(n));
        r.setText(u"Dovuto", QStringLiteral("100,00"));
        // The amounts agree: 100,00 owed minus 0,00 paid gives a balance of 100,00, and the
        // operation is marked open.
        r.setText(u"Acconto", QStringLiteral("0,00"));
        r.setText(u"Saldo", QStringLiteral("100,00"));
        r.setText(u"DaSaldare", QStringLiteral("Sì"));
        r.setText(u"File01", QStringLiteral("fattura%1.pdf").arg(n));
        return r;
    }
    // Appends records 1..n in order, so record i sits at archive position i; n = 0 appends
    // nothing.
    void appendRecords(int n) const {
        std::vector<Record> records;
        for (int i = 1; i <= n; ++i)
            records.push_back(record(i));
        tallivo::appendRecords(app.tmp.folder(), kind, records);
    }
    qint64 count() const {
        // The chooser returns nullopt for every position, so no record is picked and only the
        // total count is used.
        return readChosen(app.tmp.folder(), kind, [](qint64) { return std::nullopt; }).count;
    }
    // Fills every required field as a user would.
    void fillRequired() {
        // The party control name follows the register, e.g. txtCliente for receipts.
        field(QStringLiteral("txt") + party())->setText(QStringLiteral("Bianchi Srl"));
        field(QStringLiteral("txtCodFisc"))->setText(QStringLiteral("01234567890"));
        field(QStringLiteral("txtCodice"))->setText(QStringLiteral("P-7"));
        field(QStringLiteral("txtServizi"))->setText(QStringLiteral("Manutenzione"));
        // 100,00 owed and 30,00 paid make the balance 70,00 that later tests expect.
        field(QStringLiteral("txtDovuto"))->setText(QStringLiteral("100,00"));
        field(QStringLiteral("txtAcconto"))->setText(QStringLiteral("30,00"));
    }
};

void addProfiles() {
    // One boolean column: false for receipts, true for payments.
    QTest::addColumn<bool>("payments");
    QTest::newRow("incassi") << false;
    QTest::newRow("pagamenti") << true;
}

} // namespace

class OperationCardTest : public QObject {
    Q_OBJECT
private slots:
    void blankCard_data() { addProfiles(); }
    void blankCard();
    void navigation_data();
    void navigation();
    void saveRefusedInOrder_data();
    void saveRefusedInOrder();
    void saveAppendsThenOverwrites_data() { addProfiles(); }
    void saveAppendsThenOverwrites();
    void duplicateKeepsTheOriginal_data() { addProfiles(); }
    void duplicateKeepsTheOriginal();
    void unknownFlagLeavesCheckBox();
    void amountsTypedAndComputed();
    void amountEnteredByClickOrTabIsReplaced_data();
    void amountEnteredByClickOrTabIsReplaced();
    void unreadableOrOversizedAmountStopsTheSave_data();
    void unreadableOrOversizedAmountStopsTheSave();
    void datePicker_data();
    void datePicker();
    void dateFieldKeysAndEnterChain();
    void bindingsAndHints_data() { addProfiles(); }
    void bindingsAndHints();
};

void OperationCardTest::blankCard() {
    QFETCH(bool, payments);
    Op op(payments);
    // A stored record is shown first, so the blank card has to clear real values.
    op.card->showRecord(op.record(2), 2);
    op.press(QStringLiteral("cmdNuovo"));
    // A new card takes the date from the platform's fixed clock, not from the record shown before.
    QCOMPARE(op.card->txtData->text(), QStringLiteral("14/03/2026")); // the platform's clock
    for (QLineEdit* amount : {op.card->txtDovuto, op.card->txtAcconto, op.card->txtSaldo})
        QCOMPARE(amount->text(), QStringLiteral("0,00"));
    for (QLineEdit* empty : {op.card->txtNumDoc, op.card->txtDataDoc, op.card->txtParty, op.card->txtCodFisc,
                             op.card->txtCodice, op.card->txtServizi, op.card->txtNote})
        QCOMPARE(empty->text(), QString());
    QCOMPARE(op.card->lblFile01->text(), QString());
    QCOMPARE(op.card->lblPosizione->text(), QString());
    QVERIFY(!op.card->chkDaSaldare->isChecked());
    // The cursor goes to the document number, the first field of the card.
    QVERIFY(op.card->txtNumDoc->hasFocus());
}

void OperationCardTest::navigation_data() {
    QTest::addColumn<bool>("payments");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("emptyNotice");
    // start is what lblPosizione holds before the command, with empty meaning an unsaved new card;
    // position is what it must hold afterwards.
    struct Case {
        const char* tag;
        int records;
        const char* start;
        const char* command;
        const char* position;
        bool emptyNotice;
    };
    // For example, "three, next on the last" starts at 3 and stays at 3, while "three, next from
    // new" goes from a blank card to record 1.
    const Case cases[] = {
        {"empty, first", 0, "", "cmdPrimo", "", true},
        {"empty, last", 0, "", "cmdUltimo", "", true},
        {"empty, next", 0, "", "cmdAvanti", "", true},
        {"empty, previous", 0, "", "cmdIndietro", "", true},
        {"three, next from new", 3, "", "cmdAvanti", "1", false},
        {"three, next on the last", 3, "3", "cmdAvanti", "3", false},
        {"three, previous on the first", 3, "1", "cmdIndietro", "1", false},
        {"three, previous from 2", 3, "2", "cmdIndietro", "1", false},
        {"three, last", 3, "", "cmdUltimo", "3", false},
    };
    // Every case runs once per register, giving 18 rows.
    for (bool payments : {false, true})
        for (const Case& c : cases)
            QTest::addRow("%s: %s", payments ? "pagamenti" : "incassi", c.tag)
                << payments << c.records << c.start << c.command << c.position << c.emptyNotice;
}

void OperationCardTest::navigation() {
    QFETCH(bool, payments);
    QFETCH(int, records);
    QFETCH(QString, start);
    QFETCH(QString, command);
    QFETCH(QString, position);
    QFETCH(bool, emptyNotice);
    Op op(payments);
    op.appendRecords(records);
    // The position label is set directly to stand for the record currently shown.
    op.card->lblPosizione->setText(start);
    op.press(command);
    // On an empty archive every move gives the same notice and leaves the position blank.
    QCOMPARE(op.messages(), emptyNotice ? (Messages{{MessageKind::Notice, kEmptyArchiveText}}) : Messages{});
    QCOMPARE(op.card->lblPosizione->text(), position);
    // Field contents are checked only when the card really moved to another record.
    if (!position.isEmpty() && position != start) {
        // Amounts are shown as stored; the flag and the attachments come along.
        QCOMPARE(op.card->txtParty->text(), QStringLiteral("Parte ") + position);
        QCOMPARE(op.card->txtDovuto->text(), QStringLiteral("100,00"));
        QVERIFY(op.card->chkDaSaldare->isChecked());
        QCOMPARE(op.card->lblFile01->text(), QStringLiteral("fattura%1.pdf").arg(position));
    }
}

void OperationCardTest::saveRefusedInOrder_data() {
    QTest::addColumn<bool>("payments");
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("warning");
    // The rows list the required fields in the order the save checks them: party, codice fiscale,
    // date, code, service.
    for (bool payments : {false, true}) {
        const QString party = payments ? QStringLiteral("fornitore") : QStringLiteral("cliente");
        const QString partyControl = payments ? QStringLiteral("txtFornitore") : QStringLiteral("txtCliente");
        const char* p = payments ? "pagamenti" : "incassi";
        // With every required field blank, the warning and the focus go to the party, the first in
        // the check order.
        QTest::addRow("%s: all empty, the party first", p)
            << payments << QStringList{partyControl, "txtCodFisc", "txtData", "txtCodice", "txtServizi"} << partyControl
            << kNeed + "il nome del " + party + ".";
        QTest::addRow("%s: codice fiscale", p) << payments << QStringList{"txtCodFisc", "txtServizi"} << "txtCodFisc"
                                               << kNeed + "il codice fiscale del " + party + ".";
        // Date and code are both blank here, but the date is checked first, so its warning wins.
        QTest::addRow("%s: date", p) << payments << QStringList{"txtData", "txtCodice"} << "txtData"
                                     << kNeed + "la data dell'operazione.";
        QTest::addRow("%s: code", p) << payments << QStringList{"txtCodice"} << "txtCodice"
                                     << kNeed + "il codice del prodotto o servizio fornito.";
        QTest::addRow("%s: service", p) << payments << QStringList{"txtServizi"} << "txtServizi"
                                        << kNeed + "il prodotto o servizio fornito.";
    }
}

void OperationCardTest::saveRefusedInOrder() {
    QFETCH(bool, payments);
    QFETCH(QStringList, emptied);
    QFETCH(QString, focused);
    QFETCH(QString, warning);
    Op op(payments);
    op.fillRequired();
    // A wrong balance is typed in to show that the save recomputes it before it refuses.
    op.card->txtSaldo->setText(QStringLiteral("5"));
    for (const QString& name : emptied)
        op.field(name)->setText(QStringLiteral("   "));
    op.press(QStringLiteral("cmdSalva"));
    QCOMPARE(op.messages(), (Messages{{MessageKind::Warning, warning}}));
    QVERIFY(op.field(focused)->hasFocus());
    // The balance is computed even when the save is refused; nothing is written.
    QCOMPARE(op.card->txtSaldo->text(), QStringLiteral("70,00"));
    QCOMPARE(op.count(), 0);
    QCOMPARE(op.card->lblPosizione->text(), QString());
}

void OperationCardTest::saveAppendsThenOverwrites() {
    QFETCH(bool, payments);
    Op op(payments);
    // Three existing records make the new one land at position 4.
    op.appendRecords(3);
    op.fillRequired();
    op.card->chkDaSaldare->setChecked(true);
    op.card->lblFile02->setText(QStringLiteral("contratto.pdf"));
    op.press(QStringLiteral("cmdSalva"));
    QCOMPARE(op.messages(),
             (Messages{{MessageKind::Notice, QStringLiteral("La scheda corrente è stata inserita in archivio.")}}));
    QCOMPARE(op.card->lblPosizione->text(), QStringLiteral("4"));
    Record stored = readRecord(op.app.tmp.folder(), op.kind, 4);
    // The stored balance is the computed 70,00, and the date is the blank card's clock date.
    QCOMPARE(stored.text(u"Saldo"), QStringLiteral("70,00"));
    QCOMPARE(stored.text(u"Data"), QStringLiteral("14/03/2026"));
    QCOMPARE(stored.text(u"File02"), QStringLiteral("contratto.pdf"));
    // A fixed slice of the raw stored bytes must match as well, so a change to how the record is
    // encoded shows up here even when the text fields still read back right.
    QCOMPARE(stored.bytes().mid(864, 3), QByteArray("\x02\x53\xEC", 3));

    // A second save with position 4 on screen overwrites that record instead of appending.
    op.card->txtNote->setText(QStringLiteral("Seconda stesura"));
    op.card->chkDaSaldare->setChecked(false);
    op.press(QStringLiteral("cmdSalva"));
    QCOMPARE(
        op.messages(),
        (Messages{{MessageKind::Notice,
                   QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.")}}));
    // Still four records: the overwrite added none.
    QCOMPARE(op.count(), 4);
    stored = readRecord(op.app.tmp.folder(), op.kind, 4);
    QCOMPARE(stored.text(u"Note"), QStringLiteral("Seconda stesura"));
    QCOMPARE(stored.text(u"DaSaldare"), QStringLiteral("No"));
}

void OperationCardTest::duplicateKeepsTheOriginal() {
    QFETCH(bool, payments);
    Op op(payments);
    // On an unsaved card nothing can be duplicated and a warning is given.
    op.press(QStringLiteral("cmdDuplica"));
    QCOMPARE(op.messages(), (Messages{{MessageKind::Warning,
                                       QStringLiteral("Attenzione: la duplicazione di una scheda può avvenire soltanto "
                                                      "dopo che questa è stata inserita in archivio.")}}));
    op.appendRecords(3);
    const QByteArray second = readRecord(op.app.tmp.folder(), op.kind, 2).bytes();
    op.card->lblPosizione->setText(QStringLiteral("3"));
    // From position 3, Indietro shows record 2, which is the one duplicated.
    op.press(QStringLiteral("cmdIndietro"));
    op.press(QStringLiteral("cmdDuplica"));
    QCOMPARE(op.messages(), (Messages{{MessageKind::Notice,
                                       QStringLiteral("E' ora possibile apportare le proprie modifiche alla scheda "
                                                      "corrente.\n\r\n\rAl termine premere Salva per inserire la "
                                                      "scheda in archivio.")}}));
    // The duplicate is a new unsaved card: no position, no attachments, focus on the first field.
    QCOMPARE(op.card->lblPosizione->text(), QString());
    QCOMPARE(op.card->lblFile01->text(), QString());
    QVERIFY(op.card->txtNumDoc->hasFocus());
    op.card->txtNote->setText(QStringLiteral("Copia"));
    op.press(QStringLiteral("cmdSalva"));
    QCOMPARE(op.card->lblPosizione->text(), QStringLiteral("4"));
    // The original record 2 is left byte for byte as it was.
    QCOMPARE(readRecord(op.app.tmp.folder(), op.kind, 2).bytes(), second);
    const Record copy = readRecord(op.app.tmp.folder(), op.kind, 4);
    QCOMPARE(copy.text(u"Servizi"), QStringLiteral("Servizio 2"));
    QCOMPARE(copy.text(u"Note"), QStringLiteral("Copia"));
    QCOMPARE(copy.text(u"File01"), QString());
}

void OperationCardTest::unknownFlagLeavesCheckBox() {
    Op op(false);
    Record blank = op.record(2);
    // An empty DaSaldare is neither yes nor no.
    blank.setText(u"DaSaldare", QString());
    op.card->showRecord(op.record(1), 1);
    QVERIFY(op.card->chkDaSaldare->isChecked());
    op.card->showRecord(blank, 2);
    // The unreadable flag leaves the check box as record 1 set it.
    QVERIFY(op.card->chkDaSaldare->isChecked());
}

void OperationCardTest::amountsTypedAndComputed() {
    Op op(false);
    QLineEdit* due = op.card->txtDovuto;
    due->clear();
    due->setFocus();
    // Only digits and the comma are kept as they are typed: "1a2.-3 ,5x" becomes "123,5".
    type(due, QStringLiteral("1a2.-3 ,5x"));
    QCOMPARE(due->text(), QStringLiteral("123,5"));
    // Backspace still edits; leaving the field normalises it.
    QTest::keyClick(due, Qt::Key_Backspace);
    op.card->txtAcconto->setFocus();
    // Backspace removed the 5, leaving "123,"; on leaving the field it is normalised to "123,00".
    QCOMPARE(due->text(), QStringLiteral("123,00"));
    op.card->txtAcconto->setText(QStringLiteral("150"));
    op.card->chkDaSaldare->setChecked(true);
    op.press(QStringLiteral("btnCalcola"));
    // 123,00 owed minus 150 paid gives -27,00; a negative balance is shown as is.
    QCOMPARE(op.card->txtSaldo->text(), QStringLiteral("-27,00"));
    // Computing the balance does not change the open flag.
    QVERIFY(op.card->chkDaSaldare->isChecked());
    // "1,,2" cannot be read as an amount.
    op.card->txtAcconto->setText(QStringLiteral("1,,2"));
    op.press(QStringLiteral("btnCalcola"));
    // With an unreadable amount, Calcola resets all three amounts to 0,00 without a message.
    for (QLineEdit* amount : {op.card->txtDovuto, op.card->txtAcconto, op.card->txtSaldo})
        QCOMPARE(amount->text(), QStringLiteral("0,00"));
    QVERIFY(op.messages().empty());
}

void OperationCardTest::amountEnteredByClickOrTabIsReplaced_data() {
    QTest::addColumn<bool>("byClick");
    QTest::newRow("click") << true;
    QTest::newRow("Tab") << false;
}

// A click (anywhere in it) or a Tab into an amount field selects "0,00": what the user types replaces it, and
// "1220,50" stays 1.220,50 rather than becoming "1220,50,00" and then nothing.
void OperationCardTest::amountEnteredByClickOrTabIsReplaced() {
    QFETCH(bool, byClick);
    Op op(false);
    // The card is shown so the mouse click reaches the field.
    op.card->show();
    QLineEdit* due = op.card->txtDovuto;
    QCOMPARE(due->text(), QStringLiteral("0,00"));
    if (byClick) {
        op.card->txtServizi->setFocus();
        // The click lands in the middle of the field, not at its start, and must still select the
        // whole text.
        QTest::mouseClick(due, Qt::LeftButton, Qt::NoModifier, QPoint(due->width() / 2, due->height() / 2));
    } else {
        op.card->txtDettagli->setFocus();
        // Tab from txtDettagli lands on txtDovuto, which is its next stop in the tab order.
        QTest::keyClick(op.card->txtDettagli, Qt::Key_Tab);
    }
    QVERIFY(due->hasFocus());
    QCOMPARE(due->selectedText(), QStringLiteral("0,00"));
    // Typing replaces the selected "0,00" instead of appending to it.
    type(due, QStringLiteral("1220,50"));
    QCOMPARE(due->text(), QStringLiteral("1220,50"));
    op.card->txtAcconto->setFocus();
    // Leaving the field keeps "1220,50" unchanged.
    QCOMPARE(due->text(), QStringLiteral("1220,50"));
}

void OperationCardTest::unreadableOrOversizedAmountStopsTheSave_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    QTest::newRow("deposit typed 1,,2") << "txtAcconto"
                                        << "1,,2"
                                        << "Attenzione: l'importo indicato nel campo Acconto non è valido.";
    // Fifteen nines can be typed, since only digits and commas are filtered, but the save refuses
    // the amount as too large to store.
    QTest::newRow("due too large") << "txtDovuto"
                                   << "999999999999999"
                                   << "Attenzione: l'importo indicato nel campo Totale dovuto è troppo grande per "
                                      "essere archiviato.";
}

void OperationCardTest::unreadableOrOversizedAmountStopsTheSave() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    Op op(false);
    op.fillRequired();
    QLineEdit* edit = op.field(field);
    edit->clear();
    edit->setFocus();
    type(edit, typed);
    // The command picture takes no focus: the field still holds what was typed when the save reads it.
    QTest::mouseClick(op.card->cmdSalva, Qt::LeftButton);
    QCOMPARE(op.messages(), (Messages{{MessageKind::Warning, warning}}));
    // On a refused amount the field keeps focus and the text as typed.
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), typed);
    QCOMPARE(op.count(), 0);
}

void OperationCardTest::datePicker_data() {
    QTest::addColumn<bool>("payments");
    QTest::addColumn<bool>("issueDate");
    QTest::addColumn<bool>("import"); // otherwise Annulla
    // Two registers times two date fields times Importa or Annulla give 8 rows.
    for (bool payments : {false, true})
        for (bool issueDate : {false, true})
            for (bool import : {true, false})
                QTest::addRow("%s, %s, %s", payments ? "pagamenti" : "incassi", issueDate ? "txtDataDoc" : "txtData",
                              import ? "Importa" : "Annulla")
                    << payments << issueDate << import;
}

void OperationCardTest::datePicker() {
    QFETCH(bool, payments);
    QFETCH(bool, issueDate);
    QFETCH(bool, import);
    Op op(payments);
    // The other register's card is fetched so the test can check that the picker writes into
    // neither its fields nor the sibling date field.
    OperationCard* other = payments ? static_cast<OperationCard*>(op.app.window<TfrmRegistro>())
                                    : static_cast<OperationCard*>(op.app.window<TfrmRegPagamenti>());
    QLineEdit* target = issueDate ? op.card->txtDataDoc : op.card->txtData;
    QLineEdit* sibling = issueDate ? op.card->txtData : op.card->txtDataDoc;
    // The field starts with a different date, which Annulla must leave in place and which the
    // picker must not open on.
    target->setText(QStringLiteral("01/01/2020"));
    const QString siblingBefore = sibling->text(), otherBefore = other->txtData->text();
    QString tag;
    QDate opened;
    op.app.platform.onModal([&](QDialog& d) {
        auto& picker = dynamic_cast<TfrmCalendario&>(d);
        tag = picker.lblMemory->text();
        opened = picker.calAppuntamenti->selectedDate();
        // The picker's date is changed before closing, so Importa has a known value to write: 5
        // March 2024, shown as "05/03/2024".
        picker.calAppuntamenti->setSelectedDate(QDate(2024, 3, 5));
        click(import ? picker.btnImportaData : picker.btnAnnulla);
    });
    target->setFocus();
    // Any key typed into a date field opens the picker instead of entering text.
    QTest::keyClick(target, Qt::Key_A);
    QCOMPARE(op.app.platform.modals, QStringList{"TfrmCalendario"});
    // The tag names the register plus "_datadoc" or "_data", and tells the picker which field to
    // fill.
    QCOMPARE(tag, QString(payments ? "regpagamenti" : "registro") + (issueDate ? "_datadoc" : "_data"));
    QCOMPARE(opened, QDate(2026, 3, 14)); // always today, whatever the field held
    QCOMPARE(target->text(), import ? QStringLiteral("05/03/2024") : QStringLiteral("01/01/2020"));
    QCOMPARE(sibling->text(), siblingBefore);
    QCOMPARE(other->txtData->text(), otherBefore);
}

void OperationCardTest::dateFieldKeysAndEnterChain() {
    Op op(false);
    // Backspace empties a date field without opening the picker; Enter there opens it.
    op.card->txtData->setFocus();
    QTest::keyClick(op.card->txtData, Qt::Key_Backspace);
    QCOMPARE(op.card->txtData->text(), QString());
    QVERIFY(op.app.platform.modals.isEmpty());
    // Enter in a date field opens the picker, and focus comes back to the field afterwards.
    QTest::keyClick(op.card->txtData, Qt::Key_Return);
    QCOMPARE(op.app.platform.modals, QStringList{"TfrmCalendario"});
    QVERIFY(op.card->txtData->hasFocus());
    // A picker told a tag it does not know stays open.
    TfrmCalendario picker(op.app.ctx, op.card);
    picker.lblMemory->setText(QStringLiteral("registro_altro"));
    picker.show();
    click(picker.btnImportaData);
    QVERIFY(picker.isVisible());

    // Puts focus on a field and presses Enter, to follow the Enter chain from there.
    const auto enterFrom = [&](QLineEdit* from) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
    };
    enterFrom(op.card->txtNumDoc);
    QVERIFY(op.card->txtDataDoc->hasFocus());
    enterFrom(op.card->txtCodFisc);
    QVERIFY(op.card->txtData->hasFocus());
    enterFrom(op.card->txtSaldo);
    QVERIFY(op.card->txtNote->hasFocus());
    // Enter on the note field wraps back to the document number.
    enterFrom(op.card->txtNote);
    QVERIFY(op.card->txtNumDoc->hasFocus());
    // The codice fiscale is upper-cased (a to z only) and trimmed as it is typed: a blank typed at its
    // end vanishes at once.
    op.card->txtCodFisc->setFocus();
    // Each blank is at the end when it is typed, so it is dropped at once; "rss mrà " thus gives
    // "RSSMRà", with the "à" left lower-case.
    type(op.card->txtCodFisc, QStringLiteral("rss mrà "));
    QCOMPARE(op.card->txtCodFisc->text(), QStringLiteral("RSSMRà"));
}

void OperationCardTest::bindingsAndHints() {
    QFETCH(bool, payments);
    Op op(payments);
    // An empty list means every control the card expects was found.
    QCOMPARE(op.card->missingControls(), QStringList());
    QTest::mouseMove(op.card->btnCalcola);
    QCOMPARE(op.card->panInfo->text(), QStringLiteral("Calcola il saldo sottraendo l'acconto al totale dovuto."));
    // The code field shows no hint of its own, so the hint from the button stays.
    QTest::mouseMove(op.card->txtCodice);
    QCOMPARE(op.card->panInfo->text(), QStringLiteral("Calcola il saldo sottraendo l'acconto al totale dovuto."));
    QTest::mouseMove(op.card->txtData);
    QCOMPARE(op.card->panInfo->text(), QStringLiteral("Fai clic su questo campo e premi un tasto qualsiasi per "
                                                      "importare una data dal calendario."));
    // A point on the container's background, away from every control, clears the hint.
    QTest::mouseMove(op.card->panContainer(), QPoint(2, 2));
    QCOMPARE(op.card->panInfo->text(), QString());
    // The card's Guida command opens the help dialog as a modal.
    op.press(QStringLiteral("cmdGuida"));
    QCOMPARE(op.app.platform.modals, QStringList{"TfrmGuida"});
}

TALLIVO_TEST_MAIN(OperationCardTest)
#include "OperationCardTest.moc"
