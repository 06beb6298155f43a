/*
 * Drives the list windows that a card opens as a modal dialog. The tests cover searches by
 * criteria, the list those searches fill, Trova and Stampa, and what a double-clicked line hands
 * back to the card. Each test builds a Lists fixture, which puts three clients and three receipts
 * in a temporary folder. It then registers an onModal handler and clicks the card button that
 * opens the window. The handler runs while the dialog is up and copies what it saw into locals,
 * which are checked once the click returns. The failure tests hold an archive for writing while
 * the window reads, with the lock wait set through the fixture.
 */
#include "ui/lists/ListWindow.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "core/rules/SaveRules.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/base/PictureButton.h"
#include "ui/contacts/Clienti.h"
#include "ui/contacts/Fornitori.h"
#include "ui/registers/RegPagamenti.h"
#include "ui/registers/Registro.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

using namespace tallivo;
using namespace tallivo::test;

namespace {

// Builds a client whose CodFisc is "CF " plus the upper-cased name and whose Questioni reads
// "Sollecito di " plus the name, so searches and finds can match on either. For example, the
// second fixture client gets CodFisc "CF BIANCHI ANNA".
Record client(const QString& name, const QString& town, bool recontact = false) {
    Record r(layouts::client());
    r.setText(u"Cliente", name);
    r.setText(u"ComuneRes", town);
    r.setText(u"CodFisc", QStringLiteral("CF ") + name.toUpper());
    r.setText(u"Ricontatta", recontact ? kYes : kNo);
    r.setText(u"Questioni", QStringLiteral("Sollecito di ") + name);
    return r;
}

// Builds a receipt whose Codice is "C-" plus the last four characters of the date, so "05/03/2014"
// gives "C-2014". Every receipt owes the same "150,00", and open sets DaSaldare.
Record receipt(const QString& date, const QString& party, bool open) {
    Record r(layouts::receipt());
    r.setText(u"Data", date);
    r.setText(u"Cliente", party);
    r.setText(u"CodFisc", QStringLiteral("01234567890"));
    r.setText(u"Codice", QStringLiteral("C-") + date.right(4));
    r.setText(u"Servizi", QStringLiteral("Consulenza"));
    r.setText(u"Dovuto", QStringLiteral("150,00"));
    r.setText(u"DaSaldare", open ? kYes : kNo);
    return r;
}

// Fixture: three clients, of which the first and third are marked for recontact. It also holds
// three receipts, of which the first and third are still open. Their archive positions are 1 to 3
// in the order listed, which the position checks below rely on.
struct Lists {
    TestApp app;
    // lockWait is passed on to TestApp; the failure tests shorten it so a held archive fails fast,
    // and the progress test lengthens it so the reading keeps waiting.
    Lists(std::chrono::milliseconds lockWait = TempFolder::kLockWait) : app(lockWait) {
        app.createAll();
        appendRecords(app.tmp.folder(), ArchiveKind::Clienti,
                      std::vector<Record>{client("Rossi Mario", "Roma", true), client("Bianchi Anna", "Reggio Emilia"),
                                          client("rossini luca", "Pesaro", true)});
        appendRecords(app.tmp.folder(), ArchiveKind::Incassi,
                      std::vector<Record>{receipt("05/03/2014", "Rossi Mario", true),
                                          receipt("07/04/2014", "Bianchi Anna", false),
                                          receipt("09/03/2015", "Rossi Mario", true)});
    }
    // Gets the single instance of the card and opens it from the menu, as a user would.
    template <class Card> Card* open() {
        Card* card = app.window<Card>();
        app.windows.open(card, app.windows.menu());
        return card;
    }
    Messages messages() { return app.platform.takeMessages(); }
};

// The lines once listed: a list of marked records fills just after its window shows.
QStringList lines(ListWindow& w) {
    // qWaitFor gives up after its default timeout. Returning a marker line then makes a later size
    // or content check fail visibly, instead of passing on an empty list.
    if (!QTest::qWaitFor([&] { return w.listed(); }))
        return {QStringLiteral("(nothing listed)")};
    QStringList out;
    for (const lists::ListEntry& e : w.entries())
        out.append(e.line);
    return out;
}

void doubleClick(ListWindow& w, int row) {
    // scrollTo comes first so that visualRect gives a rectangle inside the viewport even for a row
    // that was scrolled out of view.
    const QModelIndex index = w.lstRecords->model()->index(row, 0);
    w.lstRecords->scrollTo(index);
    const QPoint at = w.lstRecords->visualRect(index).center();
    // A single click first makes the row current; the double click then hands that row over.
    QTest::mouseClick(w.lstRecords->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.lstRecords->viewport(), Qt::LeftButton, {}, at);
}

// Types into a criterion and runs the search as the mouse does: the notice shows while the button is down.
void search(ListWindow& w, const QString& control, const QString& text) {
    // An empty control name leaves every criterion as it stands and only runs the search.
    if (!control.isEmpty())
        w.criterion(control)->setText(text);
    QTest::mousePress(w.btnCerca, Qt::LeftButton);
    // Checked between press and release, because the notice is shown only while the button is held
    // down.
    QVERIFY(w.lblAttendere->isVisible());
    QTest::mouseRelease(w.btnCerca, Qt::LeftButton);
}

} // namespace

class ListWindowTest : public QObject {
    Q_OBJECT
private slots:
    void contactSearchOpensTheCard();
    void partyOnlyIntoTheOperationCard();
    void operationSearchMatchesText();
    void recontactListFindAndPrint();
    void openBalancesHandOver();
    void emptyListFindMessage();
    void handOverFailureIsSaid();
    void archiveFailureIsAPlainMessage_data();
    void archiveFailureIsAPlainMessage();
    void longReadingShowsProgressAndCancels();
};

void ListWindowTest::contactSearchOpensTheCard() {
    // The card gets an unsaved note first, to show that handing a record over replaces what was on
    // screen.
    Lists l;
    auto* card = l.open<TfrmClienti>();
    card->txtNote->setText(QStringLiteral("modifica non salvata"));
    QStringList found;
    QString count;
    // The list window is modal, so everything about it is checked inside this handler, which runs
    // during the click on cmdTrova further down.
    l.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<ListWindow&>(d);
        QCOMPARE(w.lblMemory->text(), QStringLiteral("clienti"));
        // Before a search only the criteria panel is visible; the results container appears after
        // it.
        QVERIFY(w.panAvvio->isVisible() && !w.panContainer->isVisible());
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.criterion(QStringLiteral("txtCliente"))->hasFocus());
        QVERIFY(control(w.panAvvio, "effCliente")->isVisible());
        // Every instruction line stays inside its box.
        const QWidget* box = control(w.panAvvio, "shpIstruzioni");
        for (const QLabel* line : box->findChildren<QLabel*>())
            QVERIFY2(line->geometry().right() < box->width() - 4, qPrintable(line->text()));
        // Enter runs through the criteria in their order.
        QTest::keyClick(w.criterion(QStringLiteral("txtCliente")), Qt::Key_Return);
        QVERIFY(w.criterion(QStringLiteral("txtComuneRes"))->hasFocus());
        // A criterion holding only a blank must not filter anything: the results below still
        // include clients from two different towns.
        w.criterion(QStringLiteral("txtComuneRes"))->setText(QStringLiteral(" "));
        // "ROSS" matches regardless of case, so both "Rossi Mario" and "rossini luca" are found
        // and "Bianchi Anna" is not, giving two lines.
        search(w, QStringLiteral("txtCliente"), QStringLiteral("ROSS"));
        QVERIFY(w.panContainer->isVisible() && !w.panAvvio->isVisible());
        // After a search the focus moves to the find box over the results.
        QCOMPARE(w.focusWidget(), w.txtTrova);
        found = lines(w);
        count = w.lblTrovate->text();
        // Row 1 is the second match, "rossini luca", which is the third client in the archive.
        doubleClick(w, 1);
    });
    click(card->cmdTrova);
    QCOMPARE(found.size(), 2);
    QVERIFY(found[0].startsWith(QStringLiteral("Rossi Mario")) && found[1].startsWith(QStringLiteral("rossini luca")));
    QCOMPARE(count, QStringLiteral("Il presente riepilogo contiene 2 schede."));
    // The handed-over record is the third client, so the card shows position 3 and its recontact
    // flag set.
    QCOMPARE(card->nameEdit()->text(), QStringLiteral("rossini luca"));
    QCOMPARE(card->lblPosizione->text(), QStringLiteral("3"));
    // The unsaved note typed before the search is gone, because the whole record was loaded in its
    // place.
    QCOMPARE(card->txtNote->text(), QString());
    QVERIFY(card->chkRicontatta->isChecked());
    QVERIFY(l.messages().empty());
}

void ListWindowTest::partyOnlyIntoTheOperationCard() {
    Lists l;
    auto* card = l.open<TfrmRegistro>();
    // The card shows an unrelated operation at position 2; only the party fields may change after
    // the handover.
    card->showRecord(receipt("01/02/2020", "Altro", false), 2);
    l.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<ListWindow&>(d);
        // From a register card the client search window is reused, and its memory label names the
        // register instead of the client card.
        QCOMPARE(w.objectName(), QStringLiteral("TfrmTrovaClienti"));
        QCOMPARE(w.lblMemory->text(), QStringLiteral("registro"));
        // "reggio" matches "Reggio Emilia" regardless of case and as part of the text, so only the
        // second client is listed at row 0.
        search(w, QStringLiteral("txtComuneRes"), QStringLiteral("reggio"));
        doubleClick(w, 0);
    });
    click(card->btnImpEsame);
    QCOMPARE(card->txtParty->text(), QStringLiteral("Bianchi Anna"));
    QCOMPARE(card->txtCodFisc->text(), QStringLiteral("CF BIANCHI ANNA"));
    // Nothing else of the operation changes, its number included.
    QCOMPARE(card->lblPosizione->text(), QStringLiteral("2"));
    QCOMPARE(card->txtData->text(), QStringLiteral("01/02/2020"));
}

void ListWindowTest::operationSearchMatchesText() {
    Lists l;
    auto* card = l.open<TfrmRegistro>();
    QStringList found;
    l.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<ListWindow&>(d);
        // In the operation search the first criterion to get focus is the document number.
        QCOMPARE(w.focusWidget(), w.criterion(QStringLiteral("txtNumDoc")));
        // "50" matches the stored "150,00" as a substring, so this criterion keeps every receipt.
        w.criterion(QStringLiteral("txtDovuto"))->setText(QStringLiteral("50"));
        // "03/201" is found in "05/03/2014" and "09/03/2015" but not in "07/04/2014", leaving two
        // lines in archive order.
        search(w, QStringLiteral("txtData"), QStringLiteral("03/201"));
        found = lines(w);
        // Row 1 is the third receipt, which is open, so the card shows position 3 with DaSaldare
        // checked.
        doubleClick(w, 1);
    });
    click(card->cmdTrova);
    // Dates and amounts match as text; the register's order is kept.
    QCOMPARE(found.size(), 2);
    QVERIFY(found[0].startsWith(QStringLiteral("Data: 05/03/2014")));
    QVERIFY(found[1].startsWith(QStringLiteral("Data: 09/03/2015")));
    QCOMPARE(card->lblPosizione->text(), QStringLiteral("3"));
    QCOMPARE(card->txtData->text(), QStringLiteral("09/03/2015"));
    QVERIFY(card->chkDaSaldare->isChecked());
}

void ListWindowTest::recontactListFindAndPrint() {
    Lists l;
    auto* card = l.open<TfrmClienti>();
    QStringList found;
    int first = -1, second = -1, third = -1;
    // cmdRicontatta fills the list at once, without criteria, with only the clients marked for
    // recontact.
    l.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<ListWindow&>(d);
        found = lines(w);
        // "sollecito" is in the Questioni text of both listed clients, so every Trova moves to the
        // next match.
        w.txtTrova->setText(QStringLiteral("sollecito"));
        click(w.btnTrova);
        first = w.lstRecords->currentIndex().row();
        click(w.btnTrova);
        second = w.lstRecords->currentIndex().row();
        // The third Trova wraps past the last match back to row 0, giving rows 0, 1, 0.
        click(w.btnTrova);
        third = w.lstRecords->currentIndex().row();
        // Printing makes one PDF through the platform; Chiudi then closes the window without
        // handing any line over.
        click(w.btnStampa);
        click(w.btnChiudi);
    });
    click(card->cmdRicontatta);
    QCOMPARE(found.size(), 2);
    QVERIFY(found[1].endsWith(QStringLiteral("Sollecito di rossini luca")));
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    QCOMPARE(third, 0);
    QCOMPARE(l.app.platform.printed.size(), std::size_t(1));
    const QString text = pdfText(l.app.platform.printed.front());
    QVERIFY(text.contains(QStringLiteral("Riepilogo persone da ricontattare")));
    QVERIFY(text.contains(QStringLiteral("Sollecito di Rossi Mario")));
    // The footer carries the date from the platform's fixed clock, which also fixes the printed
    // text.
    QVERIFY(text.contains(QStringLiteral("Stampa eseguita in data 14/03/2026")));
    QCOMPARE(card->lblPosizione->text(), QString()); // closed, nothing handed over
}

void ListWindowTest::openBalancesHandOver() {
    Lists l;
    auto* card = l.open<TfrmRegistro>();
    QStringList found;
    l.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<ListWindow&>(d);
        // cmdListino lists only open receipts, which are the first and third, so two lines.
        found = lines(w);
        // Row 0 is the first receipt, at archive position 1.
        doubleClick(w, 0);
    });
    click(card->cmdListino);
    QCOMPARE(found.size(), 2);
    QCOMPARE(card->lblPosizione->text(), QStringLiteral("1"));
    QCOMPARE(card->txtDovuto->text(), QStringLiteral("150,00"));
}

void ListWindowTest::emptyListFindMessage() {
    Lists l;
    // No suppliers were written in the fixture, so the supplier recontact list is empty.
    auto* card = l.open<TfrmFornitori>();
    l.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<ListWindow&>(d);
        // The window must report itself listed even with zero entries, otherwise lines() would
        // return its marker line.
        QVERIFY(lines(w).isEmpty());
        w.txtTrova->setText(QStringLiteral("x"));
        click(w.btnTrova);
        click(w.btnStampa); // prints the title and the footer only, without asking
    });
    click(card->cmdRicontatta);
    QCOMPARE(l.messages(),
             (Messages{{MessageKind::Plain,
                        QStringLiteral("Ricerca non applicabile: la lista non contiene nessuna voce.")}}));
    QCOMPARE(l.app.platform.printed.size(), std::size_t(1));
}

// The record cannot be read back when the line is chosen: the user is told, and the card is left as it was.
void ListWindowTest::handOverFailureIsSaid() {
    // A 20 ms lock wait lets the read at handover time give up quickly while the archive is held.
    Lists l(std::chrono::milliseconds(20));
    auto* card = l.open<TfrmRegistro>();
    l.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<ListWindow&>(d);
        QTRY_VERIFY(w.listed());
        // The receipts archive is held for writing only around the double click, so the list
        // itself was read but the chosen record cannot be read back.
        withArchive(l.app.tmp.folder(), ArchiveKind::Incassi, Access::Write, [&](RecordFile&) { doubleClick(w, 0); });
    });
    click(card->cmdListino);
    // The busy text comes as an error here, whereas a failed list reading is a plain message (see
    // below).
    QCOMPARE(l.messages(), (Messages{{MessageKind::Error, kArchiveBusyText}}));
    QCOMPARE(card->lblPosizione->text(), QString());
}

void ListWindowTest::archiveFailureIsAPlainMessage_data() {
    // One row per list profile, named after its window.
    QTest::addColumn<QString>("window");
    for (const ListProfile& p : listProfiles())
        QTest::newRow(qPrintable(p.windowName)) << p.windowName;
}

// Every list window tells a register it cannot read with the archive's message, plainly; a search keeps
// its criteria on screen.
void ListWindowTest::archiveFailureIsAPlainMessage() {
    QFETCH(QString, window);
    Lists l(std::chrono::milliseconds(20));
    const ListProfile& profile = *listProfile(window);
    bool criteriaStay = false;
    l.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<ListWindow&>(d);
        // Search windows read only when Cerca is pressed, so the search is run with the criteria
        // left blank.
        if (profile.isSearch()) {
            search(w, QString(), QString());
            // After the failed read the criteria panel must still be up and the waiting notice
            // gone.
            criteriaStay = w.panAvvio->isVisible() && !w.lblAttendere->isVisible();
        } else {
            QTRY_VERIFY(w.listed());
        }
    });
    // The profile's archive is held for writing for the whole time the window is open, so its
    // reading fails whichever window it is.
    withArchive(l.app.tmp.folder(), profile.archive, Access::Write,
                [&](RecordFile&) { openListWindow(l.app.ctx, l.app.window<TfrmClienti>(), window); });
    QCOMPARE(l.messages(), (Messages{{MessageKind::Plain, kArchiveBusyText}}));
    // criteriaStay is set only on the search branch, so it must be true exactly for search
    // profiles.
    QCOMPARE(criteriaStay, profile.isSearch());
}

// A reading that takes long (here the archive is held by another copy for a while) shows a progress bar
// over the window past half a second, the window taking no input meanwhile; Annulla stops the reading and
// leaves the criteria as typed.
void ListWindowTest::longReadingShowsProgressAndCancels() {
    // A ten-second lock wait keeps the reading waiting long enough for the timer below to fire
    // first.
    Lists l(std::chrono::milliseconds(10000));
    // The client archive file is opened directly so that a lock can be taken on it outside the
    // archive code.
    const int held = ::open(QFile::encodeName(l.app.path(QStringLiteral("Contatti.pro"))).constData(), O_RDWR);
    // Zero l_start and l_len in the zeroed struct cover the whole file.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // An open-file-description lock is used because it conflicts with other descriptions in the
    // same process, which a classic POSIX record lock would not.
    QVERIFY(held >= 0 && ::fcntl(held, F_OFD_SETLK, &lock) == 0);
    // Each flag starts at the value that fails its check, so the test also fails if the timer
    // never runs.
    bool progressShown = false, closedMeanwhile = true, listed = true, criteriaStay = false;
    l.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<ListWindow&>(d);
        // The timer fires after 900 ms, past the half-second mark, while the search is still
        // waiting on the lock; parenting it to the window drops it if the window goes away first.
        QTimer::singleShot(900, &w, [&] {
            auto* progress = w.findChild<QProgressDialog*>(QStringLiteral("dlgAvanzamento"));
            progressShown = progress && progress->isVisible();
            // Annulla on the window itself must be ignored while the progress dialog is up, so the
            // window stays visible.
            click(w.btnAnnulla);
            closedMeanwhile = !w.isVisible();
            // Pressing the progress dialog's button cancels the reading; closing the descriptor
            // then releases the lock.
            if (progress)
                click(progress->findChild<QPushButton*>());
            ::close(held);
        });
        // The search blocks here until the reading is cancelled, with the timer firing inside it.
        search(w, QStringLiteral("txtCliente"), QStringLiteral("ross"));
        listed = w.listed();
        criteriaStay = w.panAvvio->isVisible() && !w.lblAttendere->isVisible() &&
                       w.criterion(QStringLiteral("txtCliente"))->text() == QLatin1String("ross");
    });
    // The window is opened directly, not through a card button, so no handover target is involved.
    openListWindow(l.app.ctx, l.app.window<TfrmClienti>(), QStringLiteral("TfrmTrovaClienti"));
    QVERIFY(progressShown);
    QVERIFY(!closedMeanwhile);
    QVERIFY(!listed);
    QVERIFY(criteriaStay);
    QCOMPARE(l.messages(), Messages{});
}

TALLIVO_TEST_MAIN(ListWindowTest)
#include "ListWindowTest.moc"
