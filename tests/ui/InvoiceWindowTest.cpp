#include "core/archive/RecordActions.h"
#include "core/incoming/Identity.h"
#include "core/issuing/IssuedRegister.h"
#include "support/IssueFixture.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/base/PictureButton.h"
#include "ui/einvoice/Azienda.h"
#include "ui/einvoice/ImportaFatture.h"
#include "ui/registers/OperationCard.h"
#include "ui/registers/RegPagamenti.h"
#include "ui/registers/Registro.h"
#include "ui/shell/Avvio.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <functional>

using namespace tallivo;
using namespace tallivo::test;

namespace {

QByteArray fixture(const QString& name) {
    return readFixture(QStringLiteral("fatture/") + name);
}

// Files dropped from the file manager onto a window. What the drop opens comes once the drop returned (`returned`
// runs then), from the event loop.
bool drop(QWidget* target, const QStringList& paths, const std::function<void()>& returned = {}) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    if (returned)
        returned();
    QCoreApplication::processEvents();
    return true;
}

// The rows of an import window once its import ended, waited for through the event loop.
QStringList rowsWhenDone(TfrmImportaFatture& w) {
    if (!QTest::qWaitFor([&] { return !w.running(); }, 30000))
        return {QStringLiteral("the import did not end")};
    QStringList rows;
    for (int r = 0; r < w.model()->rowCount(); ++r)
        rows.append(w.model()->rowTexts(r).join(QLatin1Char('|')));
    return rows;
}

} // namespace

class InvoiceWindowTest : public QObject {
    Q_OBJECT
private slots:
    void dropOnTheMenuAsksTheIdentityFirst();
    void dropOnARegisterCardOpensTheEntry();
    void messagesDroppedOnTheReceiptsCard();
    void importFromTheCardsButton();
};

// The first drop asks for the business's partita IVA, checked; then every file's outcome is in the table.
void InvoiceWindowTest::dropOnTheMenuAsksTheIdentityFirst() {
    TestApp app;
    app.createAll();
    auto* menu = app.windows.menu();
    app.windows.open(menu, nullptr);
    QDir().mkpath(app.path(QStringLiteral("fatture")));
    for (const char* name : {"IT01234567897_00015.xml", "IT01112223332_A0042.xml", "IT01234567897_00016.xml"})
        app.tmp.write(QStringLiteral("fatture/") + QLatin1String(name), fixture(QLatin1String(name)));
    app.tmp.write(QStringLiteral("fatture/rotta.xml"), "<FatturaElettronica>");

    app.platform.onModal([&](QDialog& d) {
        auto& identity = dynamic_cast<TfrmAzienda&>(d);
        identity.txtPartitaIva->setText(QStringLiteral("01234567890"));
        click(identity.btnSalva);
        QVERIFY(identity.isVisible());
        identity.txtPartitaIva->setText(QStringLiteral("01234567897"));
        identity.txtNome->setText(QStringLiteral("Bottega Tallivo Srl"));
        click(identity.btnSalva);
    });
    QStringList rows;
    int progress = -1;
    QString summary;
    app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmImportaFatture&>(d);
        rows = rowsWhenDone(w);
        progress = w.prgAvanzamento->value();
        summary = w.lblRiepilogo->text();
        click(w.btnChiudi);
    });
    // The file manager the files came from is not kept waiting while the windows are open.
    QVERIFY(drop(menu, {app.path(QStringLiteral("fatture"))}, [&] { QCOMPARE(app.platform.modals, QStringList()); }));
    QCOMPARE(app.platform.modals, (QStringList{"TfrmAzienda", "TfrmImportaFatture"}));
    QCOMPARE(app.platform.takeMessages().front(),
             (Message{MessageKind::Warning, QStringLiteral("La partita IVA dell'azienda non è valida: controllare le "
                                                           "cifre.")}));
    QCOMPARE(einvoice::readIdentity(app.tmp.folder())->vat, QStringLiteral("01234567897"));
    QCOMPARE(rows, (QStringList{"IT01112223332_A0042.xml #1|Registrata|pagamenti|1|fornitori n. 1|scheda nuova",
                                "IT01234567897_00015.xml #1|Registrata|incassi|1|clienti n. 1|scheda nuova",
                                "IT01234567897_00016.xml #1|Registrata|incassi|2|clienti n. 2|scheda nuova",
                                "IT01234567897_00016.xml #2|Registrata|incassi|3|clienti n. 2|scheda nuova",
                                "rotta.xml|Rifiutata||||il file non è un documento XML valido (errore alla riga 1)"}));
    QCOMPARE(progress, 4);
    QCOMPARE(summary, QStringLiteral("Fatture registrate: 4. Già presenti: 0. File rifiutati: 1."));
}

// With the identity known, a drop on the payments card imports at once; "Apri scheda" shows the entry there.
void InvoiceWindowTest::dropOnARegisterCardOpensTheEntry() {
    TestApp app;
    app.createAll();
    einvoice::writeIdentity(app.tmp.folder(), {QStringLiteral("01234567897"), QString(), QString()});
    auto* card = app.window<TfrmRegPagamenti>();
    app.windows.open(card, app.windows.menu());
    app.tmp.write(QStringLiteral("acquisto.xml"), fixture(QStringLiteral("IT01112223332_A0042.xml")));
    app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmImportaFatture&>(d);
        QCOMPARE(rowsWhenDone(w).size(), 1);
        QVERIFY(!w.btnApri->isEnabled());
        w.grdEsiti->selectRow(0);
        QVERIFY(w.btnApri->isEnabled());
        click(w.btnApri);
    });
    QVERIFY(drop(card, {app.path(QStringLiteral("acquisto.xml"))}));
    QVERIFY(card->isVisible());
    QCOMPARE(card->lblPosizione->text(), QStringLiteral("1"));
    QCOMPARE(card->txtParty->text(), QStringLiteral("Cartoleria Moderna Srl"));
    QCOMPARE(card->txtDovuto->text(), QStringLiteral("179,00"));
    // The original attached to the entry is read as a page from the card's Fatture menu.
    emit card->mnuFatture->aboutToShow();
    QVERIFY(card->actVisualizzaFattura->isEnabled());
    card->actVisualizzaFattura->trigger();
    QCOMPARE(app.platform.modals.last(), QStringLiteral("frmAnteprima"));
    // Files that are not invoices are said so, and nothing opens.
    app.tmp.write(QStringLiteral("nota.txt"), "appunti");
    QVERIFY(drop(card, {app.path(QStringLiteral("nota.txt"))}));
    QCOMPARE(app.platform.takeMessages().back().text,
             QStringLiteral("Attenzione: tra i file scelti non ci sono fatture elettroniche (file .xml o .p7m)."));
}

// The exchange system's messages dropped on the receipts card update the issued invoice they name and say so; no
// import window opens, and no business identity is asked for, as nothing is imported.
void InvoiceWindowTest::messagesDroppedOnTheReceiptsCard() {
    TestApp app;
    app.createAll();
    const QString invoice = QStringLiteral("IT01234567897_00001.xml");
    QVERIFY(QDir().mkpath(app.path(QStringLiteral("Documenti_Allegati"))));
    app.tmp.write(QStringLiteral("Documenti_Allegati/") + invoice, "<fattura/>");
    app.tmp.write(
        einvoice::kIssuedFile,
        einvoice::issuedLine({}, {QStringLiteral("15"), QDate(2026, 3, 10), QStringLiteral("Rossi"), invoice, 1, {}}));
    app.tmp.write(QStringLiteral("IT01234567897_00001_NS_001.xml"),
                  exchangeMessage("NS", invoice, 222,
                                  "<DataOraRicezione>2026-03-11T10:00:00</DataOraRicezione><ListaErrori><Errore>"
                                  "<Codice>00404</Codice><Descrizione>Fattura duplicata</Descrizione></Errore>"
                                  "</ListaErrori>"));
    auto* card = app.window<TfrmRegistro>();
    app.windows.open(card, app.windows.menu());
    QVERIFY(drop(card, {app.path(QStringLiteral("IT01234567897_00001_NS_001.xml"))}));
    QCOMPARE(app.platform.modals, QStringList());
    QCOMPARE(
        app.platform.takeMessages().back().text,
        QStringLiteral("Messaggi del Sistema di Interscambio: 1 applicati su 1.\n%1: Scartata (NS).").arg(invoice));
    QCOMPARE(int(einvoice::readIssued(app.tmp.folder()).front().state()), int(einvoice::InvoiceState::Rejected));
    // Dropped again, it is a repeat, said as such.
    QVERIFY(drop(card, {app.path(QStringLiteral("IT01234567897_00001_NS_001.xml"))}));
    QVERIFY2(app.platform.takeMessages().back().text.endsWith(
                 QStringLiteral("non applicato, messaggio NS già registrato per %1.").arg(invoice)),
             "");
}

// Without a drop at hand: the "Fatture" button of a register card imports chosen files, or a folder, while the
// window stays live; "Interrompi" stops after the file at hand, and what was imported stays.
void InvoiceWindowTest::importFromTheCardsButton() {
    TestApp app;
    app.createAll();
    einvoice::writeIdentity(app.tmp.folder(), {QStringLiteral("01234567897"), QString(), QString()});
    auto* card = app.window<TfrmRegPagamenti>();
    app.windows.open(card, app.windows.menu());
    QCOMPARE(card->cmdFatture->objectName(), QStringLiteral("cmdFatture"));
    app.tmp.write(QStringLiteral("acquisto.xml"), fixture(QStringLiteral("IT01112223332_A0042.xml")));
    QStringList rows;
    app.platform.chooseFilesNext({app.path(QStringLiteral("acquisto.xml"))});
    app.platform.onModal([&](QDialog& d) { rows = rowsWhenDone(dynamic_cast<TfrmImportaFatture&>(d)); });
    card->actImportaFatture->trigger();
    QCOMPARE(rows, QStringList{"acquisto.xml #1|Registrata|pagamenti|1|fornitori n. 1|scheda nuova"});
    // A blank card has no invoice to show.
    emit card->mnuFatture->aboutToShow();
    QVERIFY(!card->actVisualizzaFattura->isEnabled());

    // A folder: 300 invoices of one supplier, stopped at once; the table, the bar and the summary agree.
    QDir().mkpath(app.path(QStringLiteral("molte")));
    const QByteArray purchase = fixture(QStringLiteral("IT01112223332_A0042.xml"));
    for (int i = 1; i <= 300; ++i)
        app.tmp.write(
            QStringLiteral("molte/%1.xml").arg(i, 3, 10, QLatin1Char('0')),
            QByteArray(purchase).replace("<Numero>42/A</Numero>", "<Numero>" + QByteArray::number(i) + "/B</Numero>"));
    app.platform.chooseNext(app.path(QStringLiteral("molte")));
    QString summary;
    int shown = 0;
    app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmImportaFatture&>(d);
        QVERIFY(w.btnInterrompi->isEnabled());
        click(w.btnInterrompi);
        shown = int(rowsWhenDone(w).size());
        summary = w.lblRiepilogo->text();
        QVERIFY(!w.btnInterrompi->isEnabled());
    });
    card->actImportaCartella->trigger();
    const qint64 registered = QFileInfo(app.path(QStringLiteral("Operazioni_Pagamenti.pro"))).size() / 2373;
    QCOMPARE(registered, shown + 1);
    if (shown < 300)
        QCOMPARE(summary, QStringLiteral("Fatture registrate: %1. Già presenti: 0. File rifiutati: 0. Importazione "
                                         "interrotta: %2 file non importati.")
                              .arg(shown)
                              .arg(300 - shown));
    QCOMPARE(QDir(app.path(QStringLiteral("Documenti_Allegati"))).entryList(QDir::Files).size(), shown + 1);
    // Each dialog opened where the last import's was left: first the program folder, then the chosen file's.
    const QString programFolder = QDir(app.tmp.folder().dir()).absolutePath();
    QCOMPARE(app.platform.startFolders, (QStringList{programFolder, programFolder}));

    // Closing mid-batch asks; No goes on, Yes (here from the title bar) stops after the file at hand and the window
    // stays with how far it got until closed again. A refusal's reason is read in full under the table.
    for (int i = 1; i <= 300; ++i)
        app.tmp.write(
            QStringLiteral("molte/%1.xml").arg(i, 3, 10, QLatin1Char('0')),
            QByteArray(purchase).replace("<Numero>42/A</Numero>", "<Numero>" + QByteArray::number(i) + "/C</Numero>"));
    app.tmp.write(QStringLiteral("molte/000.xml"), "<FatturaElettronica>");
    app.platform.chooseNext(app.path(QStringLiteral("molte")));
    bool stayed = false;
    QString detail;
    app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmImportaFatture&>(d);
        app.platform.takeMessages();
        app.platform.answerNext(Answer::No);
        QVERIFY(QTest::qWaitFor([&] { return w.prgAvanzamento->value() > 0; }, 30000));
        click(w.btnChiudi);
        QVERIFY(w.isVisible());
        QVERIFY(w.btnInterrompi->isEnabled());
        w.close(); // the title bar's close button
        const Messages asked = app.platform.takeMessages();
        QCOMPARE(asked.size(), std::size_t(2));
        QVERIFY(asked.front().text.contains(QStringLiteral("interromperla")));
        rowsWhenDone(w);
        stayed = w.isVisible();
        summary = w.lblRiepilogo->text();
        w.grdEsiti->selectRow(0);
        detail = w.lblDettaglio->text();
        click(w.btnChiudi);
        QVERIFY(!w.isVisible());
    });
    card->actImportaCartella->trigger();
    QCOMPARE(app.platform.startFolders.last(), app.path(QStringLiteral("molte")));
    QVERIFY(stayed);
    // On a busy machine the import may have reached its last file before the question was answered.
    QVERIFY2(summary.contains(QStringLiteral("Importazione interrotta: ")) ||
                 summary.startsWith(QStringLiteral("Fatture registrate: 300.")),
             qPrintable(summary));
    QVERIFY2(detail.startsWith(QStringLiteral("000.xml: ")) && detail.size() > 20, qPrintable(detail));
}

TALLIVO_TEST_MAIN(InvoiceWindowTest)
#include "InvoiceWindowTest.moc"
