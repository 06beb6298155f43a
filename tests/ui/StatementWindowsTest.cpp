/*
 * Drives the statement selection and statement view windows inside a test application and checks
 * them through widget state, collected messages and printed output. Each test builds a Selection,
 * which creates all windows and opens one of the two StatementMenu windows over the main menu.
 * period() sets the date lists by index, and visualizza() presses the view button. A callback
 * given to platform.onModal before the press answers the modal StatementView once viewRead has
 * waited for it to read its register. typicalRoad instead starts from the login and saves a client
 * and a receipt before it reads the income statement.
 */
#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "core/rules/SaveRules.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/base/PictureButton.h"
#include "ui/contacts/Clienti.h"
#include "ui/lists/ListWindow.h"
#include "ui/registers/Calendario.h"
#include "ui/registers/Registro.h"
#include "ui/shell/Avvio.h"
#include "ui/shell/Password.h"
#include "ui/statements/StatementMenu.h"
#include "ui/statements/StatementView.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

using namespace tallivo;
using namespace tallivo::test;

namespace {

// Builds one receipt whose tax code and service text are fixed. Date, party, code and amount are
// stored as the caller's text, so an amount such as "1.250,00" reaches the register exactly as
// written, and the statement decides whether it can read it.
Record receipt(const char* date, const char* party, const char* code, const char* due) {
    Record r(layouts::receipt());
    r.setText(u"Data", QLatin1String(date));
    r.setText(u"Cliente", QString::fromUtf8(party));
    r.setText(u"CodFisc", QStringLiteral("01234567890"));
    r.setText(u"Codice", QLatin1String(code));
    r.setText(u"Servizi", QStringLiteral("Manutenzione caldaia"));
    r.setText(u"Dovuto", QLatin1String(due));
    return r;
}

// Opens a statement selection menu over the main menu and makes it the active window, so the
// hasFocus checks in the tests can hold.
struct Selection {
    TestApp app;
    StatementMenu* menu;
    explicit Selection(bool expense = false) {
        app.createAll();
        // With expense true the menu is TfrmMenuRiepPagamenti, whose view
        // emptyStatementPrintsNothing finds named TfrmRiepPagamenti. The default false gives
        // TfrmMenuRiepCosti, through which the income tests read the receipts.
        menu = expense ? static_cast<StatementMenu*>(app.window<TfrmMenuRiepPagamenti>())
                       : static_cast<StatementMenu*>(app.window<TfrmMenuRiepCosti>());
        app.windows.open(menu, app.windows.menu());
        // Focus only reaches widgets of the active window, so the menu is activated and waited for
        // before any step that compares focus.
        QApplication::setActiveWindow(menu);
        QVERIFY(QTest::qWaitForWindowActive(menu));
    }
    // Picks the period from the lists, as the mouse does.
    void period(const char* year, int startDay, int startMonth, int endDay, int endMonth) {
        menu->txtAnno->setText(QLatin1String(year));
        // Index 0 holds day 1 and month 1, so day 31 is index 30 and month 4 is index 3. A day
        // that a month lacks, such as 31 in month 4, can still be picked, and the report has to
        // reject it.
        menu->txtGiornoInizio->setCurrentIndex(startDay - 1);
        menu->txtMeseInizio->setCurrentIndex(startMonth - 1);
        menu->txtGiornoFine->setCurrentIndex(endDay - 1);
        menu->txtMeseFine->setCurrentIndex(endMonth - 1);
    }
    void visualizza() {
        // The waiting label must already show while the button is held down. The view opens on
        // release, when the button emits clicked, so a modal callback registered beforehand runs
        // inside mouseRelease.
        QTest::mousePress(menu->btnVisualizza, Qt::LeftButton);
        QVERIFY(menu->lblAttendere->isVisible());
        QTest::mouseRelease(menu->btnVisualizza, Qt::LeftButton);
    }
    Messages messages() { return app.platform.takeMessages(); }
};

// The view a selection opened, once it has read its register.
StatementView& viewRead(QDialog& d) {
    // A reference dynamic_cast throws std::bad_cast if the modal is some other dialog, which stops
    // the callback before it reads the wrong window.
    auto& v = dynamic_cast<StatementView&>(d);
    // Polls read() for up to 20000 ms. On time-out it only warns and still returns the view, so
    // the failure shows up in the comparisons on lines and totals that follow.
    if (!QTest::qWaitFor([&] { return v.read(); }, 20000))
        qWarning("the statement was not read");
    return v;
}

// Keeps only the line text of each entry, in list order, which the tests index from 0 to check
// dates, codes and totals.
QStringList linesOf(StatementView& v) {
    QStringList out;
    for (const lists::ListEntry& e : v.lines())
        out.append(e.line);
    return out;
}

} // namespace

class StatementWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void selectionRules();
    void checksReportAndKeepTheFields();
    void viewFindAndPrint();
    void emptyStatementPrintsNothing();
    void registerInUse();
    void typicalRoad();
};

void StatementWindowsTest::selectionRules() {
    Selection s;
    // The year of the platform's clock, the two year labels following it as it is typed.
    QCOMPARE(s.menu->txtAnno->text(), QStringLiteral("2026"));
    QCOMPARE(s.menu->lblAnnoFine->text(), QStringLiteral("2026"));
    // The party edit is reached through the txtParty member but keeps the object name txtCliente,
    // and it holds the focus when the menu opens.
    QCOMPARE(s.menu->txtParty->objectName(), QStringLiteral("txtCliente"));
    QVERIFY(s.menu->txtParty->hasFocus());
    s.menu->txtAnno->clear();
    s.menu->txtAnno->setFocus();
    // The letter, the dash and the blank are dropped while typing, so "2a0-1 4" leaves the four
    // digits, and the start-year label follows the new text.
    type(s.menu->txtAnno, QStringLiteral("2a0-1 4"));
    QCOMPARE(s.menu->txtAnno->text(), QStringLiteral("2014"));
    QCOMPARE(s.menu->lblAnnoInizio->text(), QStringLiteral("2014"));
    // Typed characters never change a date box; Backspace empties it; a text not of its list goes on leaving.
    QComboBox* day = s.menu->txtGiornoInizio;
    day->setCurrentIndex(4);
    day->setFocus();
    type(day, QStringLiteral("12"));
    QCOMPARE(day->currentText(), QStringLiteral("05"));
    QCOMPARE(day->currentIndex(), -1); // the selection was reset on entering
    QTest::keyClick(day, Qt::Key_Backspace);
    QCOMPARE(day->currentText(), QString());
    QComboBox* month = s.menu->txtMeseFine;
    // "Marzolino" is not in the month list, so it is cleared when the focus moves to txtCodice. "
    // marzo " survives unchanged, blanks and lower case included, so the match made on leaving
    // accepts both.
    month->setEditText(QStringLiteral("Marzolino"));
    month->setFocus();
    s.menu->txtCodice->setFocus();
    QCOMPARE(month->currentText(), QString());
    month->setEditText(QStringLiteral(" marzo "));
    month->setFocus();
    s.menu->txtCodice->setFocus();
    QCOMPARE(month->currentText(), QStringLiteral(" marzo "));
    // Enter runs on to the button.
    s.menu->txtMeseInizio->setFocus();
    // Return moves the focus to the next selection box: from the start month to the end day, and
    // from the end month, the last box, to btnVisualizza.
    QTest::keyClick(s.menu->txtMeseInizio, Qt::Key_Return);
    QVERIFY(s.menu->txtGiornoFine->hasFocus());
    QTest::keyClick(s.menu->txtMeseFine, Qt::Key_Return);
    QVERIFY(s.menu->btnVisualizza->hasFocus());
}

void StatementWindowsTest::checksReportAndKeepTheFields() {
    Selection s;
    // Day 31 does not exist in month 4, so the report names the date and the statement is not
    // opened. The focus goes back to the start day, the waiting label is hidden, and the month the
    // user picked stays.
    s.period("2014", 31, 4, 30, 4);
    s.visualizza();
    QCOMPARE(s.messages(),
             (Messages{{MessageKind::Plain, QStringLiteral("Attenzione: la data 31/04/2014 di inizio intervallo non "
                                                           "esiste.\n\r\n\rPer poter visualizzare il riepilogo è "
                                                           "necessario indicare una data valida.")}}));
    QVERIFY(s.menu->txtGiornoInizio->hasFocus());
    QVERIFY(!s.menu->lblAttendere->isVisible());
    QCOMPARE(s.menu->txtMeseInizio->currentText(), QStringLiteral("Aprile"));
    // A three-digit year is refused with a Warning, unlike the Plain message for a bad day, and
    // the focus goes to the year. Neither refusal ever showed a modal.
    s.menu->txtAnno->setText(QStringLiteral("201"));
    s.visualizza();
    QCOMPARE(s.messages(),
             (Messages{{MessageKind::Warning,
                        QStringLiteral("Attenzione: indicare l'anno solare utilizzando quattro cifre.")}}));
    QVERIFY(s.menu->txtAnno->hasFocus());
    QVERIFY(s.app.platform.modals.isEmpty());
}

void StatementWindowsTest::viewFindAndPrint() {
    Selection s;
    // The third amount, "1.250,00", is reported as invalid, so the statement keeps three lines and
    // sums 10,10 + 20,20 + 0,5 = 30,80.
    appendRecords(s.app.tmp.folder(), ArchiveKind::Incassi,
                  std::vector<Record>{receipt("14/03/2014", "Officina Nord Srl", "MAN-1", "10,10"),
                                      receipt("15/03/2014", "Rossi Mario", "MAN-2", "20,20"),
                                      receipt("16/03/2014", "Nord Est Spa", "MAN-3", "1.250,00"),
                                      receipt("17/03/2014", "Nord Est Spa", "MAN-4", "0,5")});
    s.period("2014", 1, 3, 31, 3);
    QStringList lines;
    QString total, period, header;
    // -1 marks a find that never ran, so a callback that stops early leaves values the comparisons
    // reject.
    int first = -1, second = -1, third = -1;
    bool noticeWhileOpen = false;
    // Registered before visualizza because the view is modal: every step below runs inside the
    // button's release, while the menu's waiting label still shows.
    s.app.platform.onModal([&](QDialog& d) {
        auto& v = viewRead(d);
        noticeWhileOpen = s.menu->lblAttendere->isVisible();
        lines = linesOf(v);
        total = v.lblTotCosti->text();
        period = v.lblIntervallo->text();
        header = v.titTipologia->text();
        // "NORD" matches "Nord" in the first and third parties regardless of case. So the three
        // presses select row 0, then row 2, and then wrap back to row 0.
        v.txtTrova->setText(QStringLiteral("NORD"));
        click(v.btnTrova);
        first = v.lstRecords->currentIndex().row();
        click(v.btnTrova);
        second = v.lstRecords->currentIndex().row();
        click(v.btnTrova);
        third = v.lstRecords->currentIndex().row();
        // Stampa raises a Question before printing, and the test platform lets the print go ahead,
        // which gives the single printed document checked below. Esci closes the view so the press
        // can finish.
        click(v.btnStampa);
        click(v.btnEsci);
    });
    s.visualizza();
    QVERIFY(noticeWhileOpen);
    QVERIFY(!s.menu->lblAttendere->isVisible());
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("Data: 14/03/2014  Cod. MAN-1")));
    QVERIFY(lines[2].endsWith(QStringLiteral("Cliente: Nord Est Spa                    Tot. € 0,5")));
    QCOMPARE(total, QStringLiteral("30,80"));
    QCOMPARE(period, QStringLiteral("Dal   01/03/2014   al   31/03/2014"));
    // With no party given, the party header shows only dashes, and a longer run of dashes appears
    // in the printed text as well.
    QCOMPARE(header, QStringLiteral("- - -"));
    QCOMPARE(first, 0);
    QCOMPARE(second, 2);
    QCOMPARE(third, 0);
    // The unreadable amount is named rather than summed; the print is asked for and goes to the printer.
    QCOMPARE(s.messages(),
             (Messages{{MessageKind::Warning,
                        QStringLiteral("Attenzione: alcune operazioni del registro contengono una data o un importo "
                                       "non validi e non sono state incluse nel riepilogo (schede n. 3).")},
                       {MessageKind::Question, QStringLiteral("Si vuole stampare il presente riepilogo?")}}));
    QCOMPARE(s.app.platform.printed.size(), std::size_t(1));
    const QString text = pdfText(s.app.platform.printed.front());
    QVERIFY(text.contains(QStringLiteral("Riepilogo entrate")));
    QVERIFY(text.contains(QStringLiteral("- - - - - - - - - - - - - - - -")));
    QVERIFY(text.contains(QStringLiteral("INTERVALLO SELEZIONATO: Dal 01/03/2014 al 31/03/2014")));
    QVERIFY(text.contains(QStringLiteral("TOTALE IMPORTI INCASSATI: € 30,80")));
    // The print time comes from the platform's clock, the same clock that fills the year box.
    QVERIFY(text.contains(QStringLiteral("Stampa eseguita in data 14/03/2026 alle ore 10:30:00")));
}

void StatementWindowsTest::emptyStatementPrintsNothing() {
    // The expense menu over a single day, with party Acme and no payment records, gives an empty
    // view. The total is 0,00, and both print and find are refused with a message instead of
    // acting.
    Selection s(true);
    s.period("2014", 15, 3, 15, 3);
    s.menu->txtParty->setText(QStringLiteral("Acme"));
    QString total, header;
    s.app.platform.onModal([&](QDialog& d) {
        auto& v = viewRead(d);
        QCOMPARE(v.objectName(), QStringLiteral("TfrmRiepPagamenti"));
        total = v.lblTotCosti->text();
        // The label and the party are joined with one blank to compare against the whole header
        // text.
        header = v.lblTipologia->text() + QLatin1Char(' ') + v.titTipologia->text();
        // The header is shown whole, the party after it.
        QVERIFY(v.lblTipologia->width() >= v.lblTipologia->fontMetrics().horizontalAdvance(v.lblTipologia->text()));
        QVERIFY(v.titTipologia->x() > v.lblTipologia->geometry().right());
        click(v.btnStampa);
        v.txtTrova->setText(QStringLiteral("x"));
        click(v.btnTrova);
    });
    // The print refusal comes as a Warning and the find refusal as a Plain message, in that order,
    // and nothing reaches the printer.
    s.visualizza();
    QCOMPARE(total, QStringLiteral("0,00"));
    QCOMPARE(header, QStringLiteral("Fornitore selezionato: Acme"));
    QCOMPARE(s.messages(),
             (Messages{{MessageKind::Warning, QStringLiteral("Operazione di stampa non applicabile: il riepilogo non "
                                                             "contiene nessuna voce.")},
                       {MessageKind::Plain, QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna "
                                                           "voce.")}}));
    QVERIFY(s.app.platform.printed.empty());
}

// Another copy holds the register: the view says it is in use, not that it cannot be reached.
void StatementWindowsTest::registerInUse() {
    Selection s;
    s.period("2014", 1, 3, 31, 3);
    QString total;
    s.app.platform.onModal([&](QDialog& d) { total = viewRead(d).lblTotCosti->text(); });
    // withArchive keeps the receipts register open for writing throughout the press, so the view
    // meets a busy register. The callback never sets total, and kArchiveBusyText is the only
    // message.
    withArchive(s.app.tmp.folder(), ArchiveKind::Incassi, Access::Write, [&](RecordFile&) { s.visualizza(); });
    QCOMPARE(s.messages(), (Messages{{MessageKind::Plain, kArchiveBusyText}}));
    QCOMPARE(total, QString());
    QVERIFY(!s.menu->lblAttendere->isVisible());
}

// The typical road of the product: log in, file a client, record a receipt for it with the party from the
// search and the date from the picker, and find it in the income statement of the period.
void StatementWindowsTest::typicalRoad() {
    TestApp app;
    // The password store is laid down before createAll and start, so the login window finds it and
    // accepts the password typed next.
    app.tmp.layInitialPasswordStore();
    app.createAll();
    app.windows.start();
    auto* login = app.window<TfrmPassword>();
    login->txtPassword->setText(QStringLiteral("primaccessouno"));
    click(login->cmdOK);
    auto* menu = dynamic_cast<TfrmAvvio*>(app.windows.menu());
    QVERIFY(menu->isVisible());

    // The client is saved first, so the search started from the receipt register can find it by
    // the lower-case fragment typed there.
    click(menu->btnClienti);
    auto* clients = app.window<TfrmClienti>();
    QVERIFY(clients->isVisible());
    clients->nameEdit()->setText(QStringLiteral("Ferrari Giulia"));
    clients->txtCodFisc->setText(QStringLiteral("FRRGLI80A41H501U"));
    click(clients->cmdSalva);
    click(clients->cmdEsci);

    click(menu->btnRegIncassi);
    auto* receipts = app.window<TfrmRegistro>();
    QVERIFY(receipts->isVisible());
    // Each modal callback is registered just before the action that brings up its dialog: the
    // search list before btnImpEsame, and the date picker before Return in txtData.
    app.platform.onModal([&](QDialog& d) {
        auto& search = dynamic_cast<ListWindow&>(d);
        search.criterion(QStringLiteral("txtCliente"))->setText(QStringLiteral("ferrari"));
        click(search.btnCerca);
        // The first line is clicked and then double-clicked at its centre, as a user picks it. The
        // client's name checked in the statement line comes from this pick.
        const QModelIndex line = search.lstRecords->model()->index(0, 0);
        const QPoint at = search.lstRecords->visualRect(line).center();
        QTest::mouseClick(search.lstRecords->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(search.lstRecords->viewport(), Qt::LeftButton, {}, at);
    });
    click(receipts->btnImpEsame);
    app.platform.onModal([&](QDialog& d) {
        auto& picker = dynamic_cast<TfrmCalendario&>(d);
        picker.calAppuntamenti->setSelectedDate(QDate(2026, 2, 10));
        click(picker.btnImportaData);
    });
    receipts->txtData->setFocus();
    QTest::keyClick(receipts->txtData, Qt::Key_Return);
    receipts->txtCodice->setText(QStringLiteral("VIS-1"));
    receipts->txtServizi->setText(QStringLiteral("Visita di controllo"));
    receipts->txtDovuto->setText(QStringLiteral("80,00"));
    click(receipts->cmdSalva);
    // After the save, the position label reads 1, the first record in the register.
    QCOMPARE(receipts->lblPosizione->text(), QStringLiteral("1"));
    click(receipts->cmdEsci);

    click(menu->btnRiepIncassi);
    auto* selection = app.window<TfrmMenuRiepCosti>();
    QVERIFY(selection->isVisible());
    // Only day and month are set: indexes 0 and 1 give day 1 of month 2, and index 27 gives day
    // 28. The year box keeps the clock's year, so the date picked in the calendar falls inside the
    // period.
    selection->txtGiornoInizio->setCurrentIndex(0);
    selection->txtMeseInizio->setCurrentIndex(1);
    selection->txtGiornoFine->setCurrentIndex(27);
    selection->txtMeseFine->setCurrentIndex(1);
    QStringList lines;
    QString total;
    app.platform.onModal([&](QDialog& d) {
        auto& view = viewRead(d);
        lines = linesOf(view);
        total = view.lblTotCosti->text();
    });
    click(selection->btnVisualizza);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].startsWith(QStringLiteral("Data: 10/02/2026  Cod. VIS-1")));
    QVERIFY(lines[0].contains(QStringLiteral("Cliente: Ferrari Giulia")));
    QVERIFY(lines[0].endsWith(QStringLiteral("Tot. € 80,00")));
    QCOMPARE(total, QStringLiteral("80,00"));
    // The two identical notices are the saves of the client and of the receipt. Reading the
    // statement adds none.
    QCOMPARE(app.platform.takeMessages(),
             (Messages{{MessageKind::Notice, QStringLiteral("La scheda corrente è stata inserita in archivio.")},
                       {MessageKind::Notice, QStringLiteral("La scheda corrente è stata inserita in archivio.")}}));
}

TALLIVO_TEST_MAIN(StatementWindowsTest)
#include "StatementWindowsTest.moc"
