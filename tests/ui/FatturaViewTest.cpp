// The preview of an e-invoice and what it offers beside printing: its PDF and the files embedded in it.
#include "ui/einvoice/FatturaView.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/printing/ReportPreview.h"

#include <QAction>
#include <QToolBar>

using namespace tallivo;
using namespace tallivo::test;

namespace {

// Reads the fixture invoice that every test here starts from; tests that need another case
// (truncated, without attachments, with two bodies) change a copy of these bytes.
QByteArray invoice() {
    return test::readFixture(QStringLiteral("fatture/lettura/IT01234567897_00100.xml"));
}

// Finds a dialog's action by its object name, so the tests depend on object names and not on the
// texts shown. When none is found, the test is marked failed with that name.
QAction* action(QDialog& d, const QString& name) {
    QAction* a = d.findChild<QAction*>(name);
    if (!a)
        QTest::qFail(qPrintable(QStringLiteral("action %1 not found").arg(name)), __FILE__, __LINE__);
    return a;
}

// The name proposed for the PDF of invoice FV-2026/100 of 05/03/2026.
const QString kProposed = QStringLiteral("Fattura_FV-2026-100_2026-03-05.pdf");

// The question expected after a PDF is made: lines broken with CRLF, and the saved path in place
// of %1.
QString askOpen(const QString& path) {
    return QStringLiteral("La fattura è stata salvata in PDF nel file:\r\n%1\r\n\r\nSi vuole aprire il file?")
        .arg(path);
}

} // namespace

class FatturaViewTest : public QObject {
    Q_OBJECT
private slots:
    void previewWithPdfAndAttachments();
    void refusedFileOpensNothing();
    void invoiceWithoutAttachments();
    void pdfNeverReplacedUnasked();
    void opensAtTheEntrysInvoice();
};

// Every action runs inside the modal handler, while the preview opened by showInvoice is on
// screen; the checks after showInvoice read what the platform recorded during the session: modals,
// proposed saves, opened files, messages and printed documents.
void FatturaViewTest::previewWithPdfAndAttachments() {
    TestApp app;
    app.tmp.write(QStringLiteral("fattura.xml"), invoice());
    const QString folder = app.path(QStringLiteral("scelta"));
    QDir().mkpath(folder);
    // A file under the attachment's name in the chosen folder makes saving the attachments ask
    // before replacing; its "vecchio" content lets the final check show whether the Yes overwrote
    // it.
    app.tmp.write(QStringLiteral("scelta/preventivo 7-2026.txt"), "vecchio");
    QStringList actions;
    bool ran = false;
    // `ran` is checked after showInvoice; if the preview never opened, the checks inside the
    // handler would never run and the test would still pass without it.
    app.platform.onModal([&](QDialog& d) {
        auto& preview = dynamic_cast<ReportPreview&>(d);
        // Separators are skipped, so only the texts of the real actions are compared, in toolbar
        // order.
        for (QAction* a : preview.toolbar->actions())
            if (!a->isSeparator())
                actions.append(a->text());
        QCOMPARE(preview.windowTitle(),
                 QStringLiteral(" Fattura elettronica - ") + app.path(QStringLiteral("fattura.xml")));
        // The name proposed, in the program folder; the user types it without its extension.
        app.platform.chooseNext(app.path(kProposed).chopped(4));
        // Yes answers the question whether to open the new PDF; the file is then expected in
        // platform.opened.
        app.platform.answerNext(Answer::Yes);
        action(d, QStringLiteral("actCreaPdf"))->trigger();
        // Saving into a folder that holds the attachment's name: asked first, kept on No.
        app.platform.chooseNext(folder);
        // Each chooseNext and answerNext serves a single dialog, so both are queued again before
        // every trigger that needs them.
        app.platform.answerNext(Answer::No);
        action(d, QStringLiteral("actSalvaAllegati"))->trigger();
        // The second save in the same folder, answered Yes, replaces the file; the notice then
        // lists it as saved.
        app.platform.chooseNext(folder);
        app.platform.answerNext(Answer::Yes);
        action(d, QStringLiteral("actSalvaAllegati"))->trigger();
        // A folder dialog cancelled does nothing.
        action(d, QStringLiteral("actSalvaAllegati"))->trigger();
        // Printing comes last, so that the single printed document is the one checked below.
        preview.actStampa->trigger();
        ran = true;
    });
    showInvoice(app.ctx, nullptr, app.path(QStringLiteral("fattura.xml")));
    QVERIFY(ran);
    // Only the preview is listed as a modal: the questions and the file and folder choices of the
    // session do not appear here.
    QCOMPARE(app.platform.modals, QStringList{"frmAnteprima"});
    // The action texts in toolbar order; "Salva allegati…" ends in an ellipsis character, not
    // three dots.
    QCOMPARE(actions, (QStringList{"Stampa", "Ingrandisci", "Riduci", "Pagina intera", "Schermo intero", "Crea PDF",
                                   "Salva allegati…", "Chiudi"}));
    QCOMPARE(app.platform.proposedSaves, QStringList{app.path(kProposed)});
    QVERIFY(pdfReadingText(app.path(kProposed)).contains(QStringLiteral("Officina Nord Srl")));
    // The path handed over to be opened is wrapped in double quotes.
    QCOMPARE(app.platform.opened, QStringList{'"' + app.path(kProposed) + '"'});
    const QString ask =
        QStringLiteral("Nella cartella scelta esistono già questi file:\r\n  preventivo 7-2026.txt\r\n\r\n"
                       "Si vogliono sostituire con gli allegati della fattura?");
    // The open question from the PDF comes first; then the No save gives a question and a notice
    // that the file was kept, the Yes save gives a question and a notice that it was saved, and
    // the cancelled save adds nothing.
    QCOMPARE(app.platform.messages,
             (Messages{{MessageKind::Question, askOpen(app.path(kProposed))},
                       {MessageKind::Question, ask},
                       {MessageKind::Notice, QStringLiteral("File lasciati come erano:\r\n  preventivo 7-2026.txt")},
                       {MessageKind::Question, ask},
                       {MessageKind::Notice, QStringLiteral("Allegati salvati nella cartella \"%1\":\r\n  preventivo "
                                                            "7-2026.txt")
                                                 .arg(folder)}}));
    // The Yes replaced "vecchio" with the attachment's own text.
    QVERIFY(app.tmp.read(QStringLiteral("scelta/preventivo 7-2026.txt")).startsWith("Preventivo n. 7/2026"));
    QCOMPARE(app.platform.printed.size(), std::size_t(1));
    QVERIFY(pdfText(app.platform.printed.front()).contains(QStringLiteral("Officina Nord Srl")));
}

// A truncated file and a missing one each give an error and no preview; both run in one test, so
// the two messages are checked in order.
void FatturaViewTest::refusedFileOpensNothing() {
    TestApp app;
    // The first 500 bytes cut the XML short, so parsing fails; the error names row 4 of this
    // fixture.
    app.tmp.write(QStringLiteral("rotta.xml"), invoice().left(500));
    showInvoice(app.ctx, nullptr, app.path(QStringLiteral("rotta.xml")));
    showInvoice(app.ctx, nullptr, app.path(QStringLiteral("manca.xml")));
    QCOMPARE(app.platform.modals, QStringList());
    QCOMPARE(
        app.platform.messages,
        (Messages{{MessageKind::Error, QStringLiteral("Attenzione: impossibile mostrare la fattura \"rotta.xml\": "
                                                      "il file non è un documento XML valido (errore alla riga 4).")},
                  {MessageKind::Error, QStringLiteral("Attenzione: impossibile mostrare la fattura \"manca.xml\": il "
                                                      "file non esiste.")}}));
}

// enabled starts true, so the final check fails if the handler never runs.
void FatturaViewTest::invoiceWithoutAttachments() {
    TestApp app;
    QByteArray bytes = invoice();
    // Removes everything from "<Allegati>" through the end of "</Allegati>"; 11 is the length of
    // "</Allegati>". Only the first such element is removed.
    bytes.remove(bytes.indexOf("<Allegati>"), bytes.indexOf("</Allegati>") + 11 - bytes.indexOf("<Allegati>"));
    app.tmp.write(QStringLiteral("fattura.xml"), bytes);
    // The preview is expected to offer "Salva allegati…" disabled, not to hide it.
    bool enabled = true;
    app.platform.onModal([&](QDialog& d) { enabled = action(d, QStringLiteral("actSalvaAllegati"))->isEnabled(); });
    showInvoice(app.ctx, nullptr, app.path(QStringLiteral("fattura.xml")));
    QVERIFY(!enabled);
}

// A file already at the chosen name is replaced only on Yes; a dialog cancelled writes nothing.
void FatturaViewTest::pdfNeverReplacedUnasked() {
    TestApp app;
    app.tmp.write(QStringLiteral("fattura.xml"), invoice());
    app.tmp.write(kProposed, "precedente");
    // The same path and the No answer are queued once, so only the first trigger meets them.
    app.platform.onModal([&](QDialog& d) {
        app.platform.chooseNext(app.path(kProposed));
        app.platform.answerNext(Answer::No);
        action(d, QStringLiteral("actCreaPdf"))->trigger();
        // The second trigger finds no choice queued, so its dialog counts as cancelled: no
        // question and no write.
        action(d, QStringLiteral("actCreaPdf"))->trigger();
    });
    showInvoice(app.ctx, nullptr, app.path(QStringLiteral("fattura.xml")));
    // The file keeps "precedente" after both triggers, and only the first one's question is
    // recorded.
    QCOMPARE(app.tmp.read(kProposed), QByteArray("precedente"));
    QCOMPARE(app.platform.messages,
             (Messages{{MessageKind::Question,
                        QStringLiteral("Il file \"%1\" esiste già. Si vuole sostituirlo?").arg(app.path(kProposed))}}));
}

// A file of two invoices opens at the one asked for, by its number and date; without them, at the first.
void FatturaViewTest::opensAtTheEntrysInvoice() {
    TestApp app;
    QByteArray bytes = invoice();
    // The copied span runs from the body's opening tag up to the root's closing tag, so it takes
    // in every body present; the fixture holds one.
    const qsizetype from = bytes.indexOf("<FatturaElettronicaBody>"), to = bytes.indexOf("</p:FatturaElettronica>");
    bytes.insert(to, bytes.mid(from, to - from).replace("FV-2026/100", "FV-2026/101"));
    app.tmp.write(QStringLiteral("due.xml"), bytes);
    QList<int> starts;
    // One handler is registered for each of the two previews shown below; each stores the page the
    // preview starts at.
    for (int n = 0; n < 2; ++n)
        app.platform.onModal([&](QDialog& d) { starts << dynamic_cast<ReportPreview&>(d).startPage(); });
    // The number and date pick the second body, whose number was changed to FV-2026/101 while its
    // date stayed 05/03/2026.
    showInvoice(app.ctx, nullptr, app.path(QStringLiteral("due.xml")), QStringLiteral("FV-2026/101"),
                QDate(2026, 3, 5));
    showInvoice(app.ctx, nullptr, app.path(QStringLiteral("due.xml")));
    QCOMPARE(starts.size(), 2);
    // The second invoice's pages come after the first's, so a start above 0 shows it was found;
    // the call without number and date starts at page 0.
    QVERIFY(starts.front() > 0);
    QCOMPARE(starts.back(), 0);
}

TALLIVO_TEST_MAIN(FatturaViewTest)
#include "FatturaViewTest.moc"
