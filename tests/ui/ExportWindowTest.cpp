/*
 * Drives the export window opened from the incassi register card through a TestApp whose platform
 * records messages and opened files, replies to questions and runs a callback on each modal
 * dialog. Export creates the archives, appends two identical receipts and opens the card. Each
 * test queues replies with answerNext or pickNext, sets onModal to act on the ExportWindow, then
 * clicks the card's cmdEsporta; the checks after the click rely on the whole exchange having
 * finished by then. The results are compared with the messages, the file written, the archive's
 * bytes and the output of tallivo-cli.
 */
#include "ui/export/ExportWindow.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/base/PictureButton.h"
#include "ui/contacts/Clienti.h"
#include "ui/registers/Registro.h"

#include <QLabel>
#include <QStandardPaths>
#include <QTableView>

using namespace tallivo;
using namespace tallivo::test;

namespace {

// The first question, asked before anything is written.
const QString kAskExport =
    QStringLiteral("L'esportazione dei dati in Excel può richiedere diversi minuti a seconda del "
                   "numero di schede presenti in archivio.\r\n\r\nSi vuole esportare i dati "
                   "adesso?");
// The second question, with the full path of the written file between its fixed parts.
QString askOpen(const QString& file) {
    return QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nFile: ") + file +
           QStringLiteral("\r\n\r\nSi vuole aprire il file di Excel?");
}

struct Export {
    TestApp app;
    // lockWait reaches TestApp; unreadableArchiveOpensNothing passes 20 ms so a busy archive is
    // given up quickly.
    Export(std::chrono::milliseconds lockWait = TempFolder::kLockWait) : app(lockWait) {
        app.createAll();
        // The same record is appended twice, so the sheet has a header row and two data rows.
        Record r(layouts::receipt());
        r.setText(u"Cliente", QStringLiteral("Rossi Mario"));
        r.setText(u"Dovuto", QStringLiteral("1250,00"));
        r.setText(u"DaSaldare", QStringLiteral("Sì"));
        appendRecords(app.tmp.folder(), ArchiveKind::Incassi, std::vector<Record>{r, r});
    }
    // Opens the register window through the window list on each call.
    OperationCard* card() {
        auto* c = app.window<TfrmRegistro>();
        app.windows.open(c, app.windows.menu());
        return c;
    }
    Messages messages() { return app.platform.takeMessages(); }
};

} // namespace

class ExportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void editedCellExportedArchiveUnchanged();
    void cliWritesTheSameBytes();
    void questionsAnsweredNo();
    void workbookChosenAndRemembered();
    void targetThatCannotBeReplaced();
    void unreadableArchiveOpensNothing();
};

void ExportWindowTest::editedCellExportedArchiveUnchanged() {
    Export e;
    // Saved before the export to prove that edits made in the grid never reach the archive.
    const QByteArray archive = e.app.tmp.read(QStringLiteral("Operazioni_Incassi.pro"));
    QStringList grid;
    bool readOnlyRefused = false;
    e.app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<ExportWindow&>(d);
        QCOMPARE(w.panInfo->text(), QStringLiteral("Esportazione archivio in Microsoft Excel."));
        QAbstractItemModel* m = w.grdRecords->model();
        // Row 1 is the second record: column 0 is its number, column 3 the client, column 14 the
        // to-be-settled flag.
        grid = {m->data(m->index(1, 0)).toString(), m->data(m->index(1, 3)).toString(),
                m->data(m->index(1, 14)).toString()};
        QVERIFY(m->setData(m->index(1, 3), QStringLiteral("Rossi Mario & C."), Qt::EditRole));
        // Column 5 is expected to refuse edits, so setData returning false counts as success.
        readOnlyRefused = !m->setData(m->index(1, 5), QStringLiteral("01/01/2000"), Qt::EditRole);
        // Esporta runs while the window is modal; Esci then closes it so the card's click can
        // return.
        click(w.cmdEsporta);
        click(w.cmdEsci);
    });
    click(e.card()->cmdEsporta);
    QCOMPARE(grid, (QStringList{"2", "Rossi Mario", "Sì"}));
    QVERIFY(readOnlyRefused);
    const QString path = e.app.path(QStringLiteral("Registro_Incassi.xls"));
    // No reply was queued, yet the file was both written and opened, so the fake's default reply
    // is a yes to both questions.
    QCOMPARE(e.messages(), (Messages{{MessageKind::Question, kAskExport}, {MessageKind::Question, askOpen(path)}}));
    QCOMPARE(e.app.platform.opened, QStringList{QLatin1Char('"') + path + QLatin1Char('"')});
    const QByteArray doc = e.app.tmp.read(QStringLiteral("Registro_Incassi.xls"));
    // Three rows: the header and the two records, with "&" escaped as "&amp;".
    QCOMPARE(doc.count("<tr>"), 3);
    QVERIFY(doc.contains(">Rossi Mario &amp; C.</td>"));
    QCOMPARE(e.app.tmp.read(QStringLiteral("Operazioni_Incassi.pro")), archive);
}

// For a grid that nobody edited, tallivo-cli export writes the window's bytes.
void ExportWindowTest::cliWritesTheSameBytes() {
    Export e;
    // Yes to exporting, no to opening, so only the file is written.
    e.app.platform.answerNext(Answer::Yes);
    e.app.platform.answerNext(Answer::No);
    e.app.platform.onModal([&](QDialog& d) { click(dynamic_cast<ExportWindow&>(d).cmdEsporta); });
    click(e.card()->cmdEsporta);
    const QByteArray byWindow = e.app.tmp.read(QStringLiteral("Registro_Incassi.xls"));
    QVERIFY(!byWindow.isEmpty());
    // The command line is pointed at the same folder and must print the path it wrote.
    const auto r = runProcess(QStringLiteral(TALLIVO_CLI), {"--dir", e.app.tmp.dir(), "export", "incassi"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, e.app.path(QStringLiteral("Registro_Incassi.xls")) + QLatin1Char('\n'));
    QCOMPARE(r.err, QString()); // no warning for a file that fits a sheet
    // The CLI overwrote the window's file, so equal bytes mean both wrote the same content.
    QCOMPARE(e.app.tmp.read(QStringLiteral("Registro_Incassi.xls")), byWindow);
}

// The question offers the two files; the one chosen is written and is the default the next time.
void ExportWindowTest::workbookChosenAndRemembered() {
    Export e;
    // Index 1 picks the second offered kind, the .xlsx workbook.
    e.app.platform.pickNext(1);
    e.app.platform.answerNext(Answer::No); // do not open it
    e.app.platform.onModal([&](QDialog& d) { click(dynamic_cast<ExportWindow&>(d).cmdEsporta); });
    click(e.card()->cmdEsporta);
    QCOMPARE(e.app.platform.asked, (QStringList{"Sì, file .xls compatibile", "Sì, cartella di lavoro .xlsx"}));
    const QString workbook = e.app.path(QStringLiteral("Registro_Incassi.xlsx"));
    // An .xlsx workbook is a zip container, which starts with "PK".
    QVERIFY(e.app.tmp.read(QStringLiteral("Registro_Incassi.xlsx")).startsWith("PK"));
    QVERIFY(!QFile::exists(e.app.path(QStringLiteral("Registro_Incassi.xls"))));
    QCOMPARE(e.messages(), (Messages{{MessageKind::Question, kAskExport}, {MessageKind::Question, askOpen(workbook)}}));
    // Removed so that its presence after the second round proves a new write.
    QVERIFY(QFile::remove(workbook));
    // Yes without a kind this time: the default is the workbook.
    e.app.platform.answerNext(Answer::Yes);
    e.app.platform.answerNext(Answer::No);
    e.app.platform.onModal([&](QDialog& d) { click(dynamic_cast<ExportWindow&>(d).cmdEsporta); });
    click(e.card()->cmdEsporta);
    QVERIFY(QFile::exists(workbook));
    QVERIFY(!QFile::exists(e.app.path(QStringLiteral("Registro_Incassi.xls"))));
    // With --formato xlsx the command line writes the same workbook path.
    const auto r =
        runProcess(QStringLiteral(TALLIVO_CLI), {"--dir", e.app.tmp.dir(), "export", "--formato", "xlsx", "incassi"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, workbook + QLatin1Char('\n'));
}

void ExportWindowTest::questionsAnsweredNo() {
    Export e;
    // A no to the first question ends the export with nothing written.
    e.app.platform.answerNext(Answer::No);
    e.app.platform.onModal([&](QDialog& d) { click(dynamic_cast<ExportWindow&>(d).cmdEsporta); });
    click(e.card()->cmdEsporta);
    QVERIFY(!QFile::exists(e.app.path(QStringLiteral("Registro_Incassi.xls"))));
    e.app.platform.answerNext(Answer::Yes);
    e.app.platform.answerNext(Answer::No);
    e.app.platform.onModal([&](QDialog& d) { click(dynamic_cast<ExportWindow&>(d).cmdEsporta); });
    // The card is already open, so it is fetched rather than opened again.
    click(e.app.window<TfrmRegistro>()->cmdEsporta);
    QVERIFY(QFile::exists(e.app.path(QStringLiteral("Registro_Incassi.xls"))));
    // Yes then no: the file is written but not opened.
    QVERIFY(e.app.platform.opened.isEmpty());
}

void ExportWindowTest::targetThatCannotBeReplaced() {
    Export e;
    // A folder where the file should go: nothing can replace it, and the window says so plainly.
    QVERIFY(QDir().mkdir(e.app.path(QStringLiteral("Registro_Incassi.xls"))));
    bool stillOpen = false;
    e.app.platform.onModal([&](QDialog& d) {
        click(dynamic_cast<ExportWindow&>(d).cmdEsporta);
        // Read after the failed export, to show the window stays open for another try.
        stillOpen = d.isVisible();
    });
    click(e.card()->cmdEsporta);
    QVERIFY(stillOpen);
    QCOMPARE(e.messages(),
             (Messages{{MessageKind::Question, kAskExport},
                       {MessageKind::Plain, QStringLiteral("Attenzione: il sistema non permette di esportare i dati."
                                                           "\n\r\n\rAl posto del file c'è una cartella.")}}));
    QVERIFY(QFileInfo(e.app.path(QStringLiteral("Registro_Incassi.xls"))).isDir());
    // No hidden file matching ".*.tmp" may be left in the folder after the failure.
    QCOMPARE(QDir(e.app.tmp.dir()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
}

void ExportWindowTest::unreadableArchiveOpensNothing() {
    Export e(std::chrono::milliseconds(20));
    OperationCard* card = e.card();
    // The archive is held open for writing while the click runs, so the export cannot read it
    // within the 20 ms wait.
    withArchive(e.app.tmp.folder(), ArchiveKind::Incassi, Access::Write, [&](RecordFile&) { click(card->cmdEsporta); });
    // No modal dialog appeared and no question was asked; the only message is the busy text.
    QVERIFY(e.app.platform.modals.isEmpty());
    QCOMPARE(e.messages(), (Messages{{MessageKind::Plain, kArchiveBusyText}}));
}

// The spreadsheet program reads the file as a sheet with the cells the user typed.
TALLIVO_TEST_MAIN(ExportWindowTest)
#include "ExportWindowTest.moc"
