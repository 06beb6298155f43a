/*
 * Exercises the printing paths. These are client and supplier card print and PDF export through
 * the Card fixture, the preview dialog, the command-line PDF writer, the operation-card print
 * dialogs, and report painting on a separate thread. Output is checked by pulling text out of the
 * PDFs with pdfText. The platform records printed files, opened files, modal names and messages,
 * while answerNext sets the reply to the next question. The failure cases show that errors arrive
 * as Error messages and that anything already at the target name is left untouched: a folder, a
 * symbolic link or an older PDF.
 */
#include "ContactCardFixture.h"
#include "core/printing/ListReports.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "ui/base/PictureButton.h"
#include "ui/base/PrintBeside.h"
#include "ui/printing/ReportPreview.h"
#include "ui/registers/OperationPrint.h"
#include "ui/registers/RegPagamenti.h"
#include "ui/registers/Registro.h"

#include <QAction>
#include <QDir>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>

using namespace tallivo;
using namespace tallivo::test;

namespace {

// The exact question shown after a successful export, including its CRLF breaks. It is compared
// whole, so any change in wording fails.
QString askOpen(const QString& file) {
    return QStringLiteral("L'esportazione della scheda in PDF è terminata con successo.\r\n\r\nFile: ") + file +
           QStringLiteral("\r\n\r\nSi vuole aprire il file?");
}
// The footer is compared as a constant, so the print time must come from the test app's clock
// rather than the wall clock.
const QString kFooter = QStringLiteral("Stampa eseguita in data 14/03/2026 alle ore 10:30:00");

} // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void printAndPdfDifferOnTheClientCard();
    // addProfiles supplies the rows with the supplier column read by QFETCH.
    void pdfReplacedAndOpenedOnRequest_data() { addProfiles(); }
    void pdfReplacedAndOpenedOnRequest();
    void cliWritesThePdfOfTheButton_data() { addProfiles(); }
    void cliWritesThePdfOfTheButton();
    void previewOffersOnlyItsActions();
    void failureOfThePdfReachesTheErrorReport();
    void operationCardPrint_data();
    void operationCardPrint();
    void longPrintPaintedBesideTheWindow();
};

// The same client card prints and exports differently. Print's heading ends at "SCHEDA ANAGRAFICA"
// followed by a newline, whereas the PDF adds "CLIENTE" and labels the services field differently.
void PrintTest::printAndPdfDifferOnTheClientCard() {
    Card card(false);
    card.name()->setText(QStringLiteral("Rossi Mario"));
    card.window->edit(QStringLiteral("txtServizi"))->setText(QStringLiteral("Consulenza"));
    card.press("cmdStampa");
    QCOMPARE(card.app.platform.printed.size(), std::size_t(1));
    const QString printed = pdfText(card.app.platform.printed.front());
    QVERIFY(printed.contains(QStringLiteral("SCHEDA ANAGRAFICA\n")));
    QVERIFY(printed.contains(QStringLiteral("Prodotti o servizi richiesti: Consulenza")));
    QVERIFY(printed.contains(kFooter));

    // Answering No to the open question keeps the exported file from being opened.
    card.app.platform.answerNext(Answer::No);
    card.press("cmdPDF");
    const QString exported = pdfText(card.app.path(QStringLiteral("Contatto.pdf")));
    QVERIFY(exported.contains(QStringLiteral("SCHEDA ANAGRAFICA CLIENTE")));
    QVERIFY(exported.contains(QStringLiteral("Servizi abitualmente richiesti: Consulenza")));
    QVERIFY(exported.contains(QStringLiteral("Cognome e nome: Rossi Mario")));
}

void PrintTest::pdfReplacedAndOpenedOnRequest() {
    QFETCH(bool, supplier);
    Card card(supplier);
    const QString file = card.app.path(supplier ? QStringLiteral("Fornitore.pdf") : QStringLiteral("Contatto.pdf"));
    card.name()->setText(QStringLiteral("Prima"));
    card.app.platform.answerNext(Answer::No);
    card.press("cmdPDF");
    // With No answered, nothing was opened.
    QVERIFY(card.app.platform.opened.isEmpty());
    // A second export replaces the file without asking, then offers to open it.
    card.name()->setText(QStringLiteral("Seconda"));
    card.window->chkRicontatta->setChecked(true);
    card.press("cmdPDF");
    // One question per export. The second export had no answerNext, and the file was opened,
    // quoted as a single argument.
    QCOMPARE(card.messages(),
             (Messages{{MessageKind::Question, askOpen(file)}, {MessageKind::Question, askOpen(file)}}));
    QCOMPARE(card.app.platform.opened, QStringList{QLatin1Char('"') + file + QLatin1Char('"')});
    const QString text = pdfText(file);
    // Only the second name appears, which shows the file was replaced rather than appended to.
    QVERIFY(text.contains(QStringLiteral("Seconda")) && !text.contains(QStringLiteral("Prima")));
    if (supplier)
        QVERIFY(text.contains(QStringLiteral("Da ricontattare: Sì")));
    QCOMPARE(pdfInfo(file, QStringLiteral("Title")), QStringLiteral("Scheda informativa"));
}

// tallivo-cli pdf writes the page the button writes while that record is shown, apart from the time.
void PrintTest::cliWritesThePdfOfTheButton() {
    QFETCH(bool, supplier);
    Card card(supplier);
    // Two records are appended and cmdUltimo shows the second. The CLI's "2" must therefore name
    // that same record.
    Record r = card.record(QStringLiteral("Verdi Anna"));
    r.setText(u"CodFisc", QStringLiteral("VRDNNA80A41H501X"));
    r.setText(u"Ricontatta", kYes);
    card.append({card.record(QStringLiteral("Altro")), r});
    card.press("cmdUltimo");
    card.app.platform.answerNext(Answer::No);
    card.press("cmdPDF");
    const QString name = supplier ? QStringLiteral("Fornitore.pdf") : QStringLiteral("Contatto.pdf");
    const QString byButton = pdfText(card.app.path(name));
    const auto r2 =
        runProcess(QStringLiteral(TALLIVO_CLI),
                   {QStringLiteral("--dir"), card.app.tmp.dir(), QStringLiteral("pdf"),
                    supplier ? QStringLiteral("fornitori") : QStringLiteral("clienti"), QStringLiteral("2")});
    // Success means exit code 0, empty stderr, and the written path plus a newline on stdout.
    QCOMPARE(r2.exitCode, 0);
    QCOMPARE(r2.err, QString());
    QCOMPARE(r2.out, card.app.path(name) + QLatin1Char('\n'));
    // Strips the footer line, since the two runs print different times.
    const auto withoutTime = [](QString text) {
        static const QRegularExpression footer(QStringLiteral("Stampa eseguita in data [^\n]*"));
        return text.remove(footer);
    };
    // The CLI overwrote the same file, and apart from the footer its text matches the button's
    // output.
    QCOMPARE(withoutTime(pdfText(card.app.path(name))), withoutTime(byButton));
    QVERIFY(byButton.contains(QStringLiteral("Verdi Anna")));
    QCOMPARE(pdfInfo(card.app.path(name), QStringLiteral("Title")), QStringLiteral("Scheda informativa"));
    QVERIFY(pdfXmp(card.app.path(name)).contains(QStringLiteral("Quelvano")));
    // A number outside the archive, or an archive without cards to print, is bad usage.
    for (const QStringList& args : {QStringList{"pdf", "clienti", "3"}, QStringList{"pdf", "incassi", "1"}})
        QCOMPARE(runProcess(QStringLiteral(TALLIVO_CLI), QStringList{"--dir", card.app.tmp.dir()} + args).exitCode, 2);
}

// The modal handler collects the toolbar's action texts, skipping separators, then triggers Stampa
// and Chiudi. The print is therefore recorded before the dialog closes.
void PrintTest::previewOffersOnlyItsActions() {
    Card card(true);
    card.name()->setText(QStringLiteral("Acme Snc"));
    QStringList actions;
    card.app.platform.onModal([&](QDialog& d) {
        auto& preview = dynamic_cast<ReportPreview&>(d);
        for (QAction* a : preview.toolbar->actions())
            if (!a->isSeparator())
                actions.append(a->text());
        preview.actStampa->trigger();
        preview.actChiudi->trigger();
    });
    card.press("cmdAnteprima");
    QCOMPARE(card.app.platform.modals, QStringList{"frmAnteprima"});
    QCOMPARE(actions, (QStringList{"Stampa", "Ingrandisci", "Riduci", "Pagina intera", "Schermo intero", "Chiudi"}));
    QCOMPARE(card.app.platform.printed.size(), std::size_t(1));
    QVERIFY(pdfText(card.app.platform.printed.front()).contains(QStringLiteral("Denominazione Ditta: Acme Snc")));
}

void PrintTest::failureOfThePdfReachesTheErrorReport() {
    Card card(false);
    // A folder in the place of the file: nothing can be written there, and no question follows.
    QVERIFY(QDir().mkdir(card.app.path(QStringLiteral("Contatto.pdf"))));
    card.press("cmdPDF");
    const Messages messages = card.messages();
    // Exactly one message, of kind Error: no question follows a failed write.
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages.front().kind, MessageKind::Error);
    QCOMPARE(messages.front().text,
             QStringLiteral("Attenzione: impossibile scrivere il file \"Contatto.pdf\": al posto "
                            "del file c'è una cartella."));
    // A link at the name is never written through.
    QVERIFY(QDir().rmdir(card.app.path(QStringLiteral("Contatto.pdf"))));
    // A symbolic link at the PDF name points to another file. The export is refused with a message
    // mentioning the link, and the target keeps its contents.
    card.app.tmp.write(QStringLiteral("altrove.txt"), "da non toccare");
    QVERIFY(QFile::link(card.app.path(QStringLiteral("altrove.txt")), card.app.path(QStringLiteral("Contatto.pdf"))));
    card.press("cmdPDF");
    QVERIFY(card.messages().front().text.contains(QStringLiteral("collegamento simbolico")));
    QCOMPARE(card.app.tmp.read(QStringLiteral("altrove.txt")), QByteArray("da non toccare"));
}

void PrintTest::operationCardPrint_data() {
    QTest::addColumn<bool>("payments");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("failure");
    // Six rows: for each register, print, cancel, and print with a failure text injected through
    // platform.printFailure.
    for (bool payments : {false, true}) {
        const char* p = payments ? "pagamenti" : "incassi";
        QTest::addRow("%s: Stampa", p) << payments << "btnStampa" << QString();
        QTest::addRow("%s: Annulla", p) << payments << "btnAnnulla" << QString();
        QTest::addRow("%s: the printer fails", p) << payments << "btnStampa"
                                                  << "Stampante non disponibile.";
    }
}

void PrintTest::operationCardPrint() {
    QFETCH(bool, payments);
    QFETCH(QString, button);
    QFETCH(QString, failure);
    TestApp app;
    app.createAll();
    OperationCard* card = payments ? static_cast<OperationCard*>(app.window<TfrmRegPagamenti>())
                                   : static_cast<OperationCard*>(app.window<TfrmRegistro>());
    app.windows.open(card, app.windows.menu());
    card->txtParty->setText(QStringLiteral("Parte Srl"));
    card->txtDovuto->setText(QStringLiteral("1250,00"));
    app.platform.printFailure = failure;
    bool openAfter = false;
    app.platform.onModal([&](QDialog& d) {
        // Clicks the row's button inside the print dialog and records whether the dialog is still
        // visible afterwards.
        click(control(&d, button));
        openAfter = d.isVisible();
    });
    click(card->cmdStampa);
    QCOMPARE(app.platform.modals,
             QStringList{payments ? QStringLiteral("TfrmStampaRegPagamenti") : QStringLiteral("TfrmStampaRegistro")});
    // An empty failure text means the printer works.
    if (!failure.isEmpty()) {
        // The window stays open and the failure is shown with its own text.
        QVERIFY(openAfter);
        QCOMPARE(app.platform.takeMessages(), (Messages{{MessageKind::Error, failure}}));
        return;
    }
    QVERIFY(!openAfter);
    // Cancel closes the dialog and prints nothing.
    if (button == QLatin1String("btnAnnulla")) {
        QVERIFY(app.platform.printed.empty());
        return;
    }
    QCOMPARE(app.platform.printed.size(), std::size_t(1));
    const QString text = pdfText(app.platform.printed.front());
    QVERIFY(text.contains(payments ? QStringLiteral("SCHEDA OPERAZIONE IN USCITA")
                                   : QStringLiteral("SCHEDA OPERAZIONE IN ENTRATA")));
    QVERIFY(text.contains(payments ? QStringLiteral("Fornitore: Parte Srl") : QStringLiteral("Cliente: Parte Srl")));
    // The amount is printed with the euro sign and exactly as it was typed.
    QVERIFY(text.contains(QStringLiteral("Totale dovuto: € 1250,00")));
    QVERIFY(text.contains(QStringLiteral("Data operazione: 14/03/2026")));
    QVERIFY(text.contains(kFooter));
}

// A print of many pages is laid out and painted on a thread of its own while the window stays live: every page
// reaches the printer, in order; stopped, the painting goes no further and the job is abandoned.
void PrintTest::longPrintPaintedBesideTheWindow() {
    TempFolder tmp;
    QWidget window;
    window.show();
    QStringList lines;
    // Four hundred lines make the report span more than three pages, enough for a stop partway
    // through.
    for (int i = 1; i <= 400; ++i)
        lines.append(QStringLiteral("Riga numero %1").arg(i));
    const QDateTime at(QDate(2026, 3, 14), QTime(10, 30));
    const std::optional<report::PreparedReport> pages =
        prepareBeside(&window, [&] { return listReport(QStringLiteral("Elenco"), lines, 0).prepare(at); });
    QVERIFY(pages && pages->pages.size() > 3);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp.path(QStringLiteral("Stampa.pdf")));
    printer.setFullPage(true);
    QVERIFY(paintBeside(&window, printer, *pages));
    const QString text = pdfText(tmp.path(QStringLiteral("Stampa.pdf")));
    // The trailing "\n" keeps the search from matching "Riga numero 10" or later lines, and the
    // last line must come after the first.
    const qsizetype first = text.indexOf(QStringLiteral("Riga numero 1\n")),
                    last = text.indexOf(QStringLiteral("Riga numero 400"));
    QVERIFY(first >= 0 && last > first);

    QPdfWriter stopped(tmp.path(QStringLiteral("Fermata.pdf")));
    int told = 0;
    bool abandoned = false;
    // The progress callback gets the pages done so far and stops the paint by returning false.
    // With done passing 0, 1, 2 it returns true, true, false: three calls, then the abandon
    // callback runs and paintReport returns false.
    QVERIFY(!report::paintReport(
        stopped, *pages,
        [&](qint64 done, qint64) {
            ++told;
            return done < 2;
        },
        [&] { abandoned = true; }));
    QCOMPARE(told, 3);
    QVERIFY(abandoned);

    // Printed to a file and stopped part-way: nothing under the name chosen, no temporary file beside it; a file that
    // stood there before stays as it was.
    tmp.write(QStringLiteral("Vecchia.pdf"), "la stampa di ieri");
    printer.setOutputFileName(tmp.path(QStringLiteral("Vecchia.pdf")));
    QVERIFY(!paintWhole(printer, [&] {
        return report::paintReport(
            printer, *pages, [](qint64 done, qint64) { return done < 2; }, [&printer] { printer.abort(); });
    }));
    QCOMPARE(tmp.read(QStringLiteral("Vecchia.pdf")), QByteArray("la stampa di ieri"));
    QCOMPARE(printer.outputFileName(), tmp.path(QStringLiteral("Vecchia.pdf")));
    QCOMPARE(QDir(tmp.dir()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
    // Whole, it takes the name.
    QVERIFY(paintWhole(printer, [&] { return report::paintReport(printer, *pages); }));
    QVERIFY(pdfText(tmp.path(QStringLiteral("Vecchia.pdf"))).contains(QStringLiteral("Riga numero 400")));
}

// As with the first test class, this Q_OBJECT class lives in the .cpp and needs its moc output
// included.
TALLIVO_TEST_MAIN(PrintTest)
#include "PrintTest.moc"
