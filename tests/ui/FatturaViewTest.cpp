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

QByteArray invoice() {
    return test::readFixture(QStringLiteral("fatture/lettura/IT01234567897_00100.xml"));
}

QAction* action(QDialog& d, const QString& name) {
    QAction* a = d.findChild<QAction*>(name);
    if (!a)
        QTest::qFail(qPrintable(QStringLiteral("action %1 not found").arg(name)), __FILE__, __LINE__);
    return a;
}

const QString kAskOpen =
    QStringLiteral("L'esportazione della fattura in PDF è terminata con successo.\r\n\r\nSi vuole aprire il file?");

} // namespace

class FatturaViewTest : public QObject {
    Q_OBJECT
private slots:
    void previewWithPdfAndAttachments();
    void refusedFileOpensNothing();
    void invoiceWithoutAttachments();
};

void FatturaViewTest::previewWithPdfAndAttachments() {
    TestApp app;
    app.tmp.write(QStringLiteral("fattura.xml"), invoice());
    const QString folder = app.path(QStringLiteral("scelta"));
    QDir().mkpath(folder);
    app.tmp.write(QStringLiteral("scelta/preventivo 7-2026.txt"), "vecchio");
    QStringList actions;
    bool ran = false;
    app.platform.onModal([&](QDialog& d) {
        auto& preview = dynamic_cast<ReportPreview&>(d);
        for (QAction* a : preview.toolbar->actions())
            if (!a->isSeparator())
                actions.append(a->text());
        QCOMPARE(preview.windowTitle(), QStringLiteral(" Fattura elettronica - fattura.xml"));
        app.platform.answerNext(Answer::Yes);
        action(d, QStringLiteral("actCreaPdf"))->trigger();
        // Saving into a folder that holds the attachment's name: asked first, kept on No.
        app.platform.chooseNext(folder);
        app.platform.answerNext(Answer::No);
        action(d, QStringLiteral("actSalvaAllegati"))->trigger();
        app.platform.chooseNext(folder);
        app.platform.answerNext(Answer::Yes);
        action(d, QStringLiteral("actSalvaAllegati"))->trigger();
        // A folder dialog cancelled does nothing.
        action(d, QStringLiteral("actSalvaAllegati"))->trigger();
        preview.actStampa->trigger();
        ran = true;
    });
    showInvoice(app.ctx, nullptr, app.path(QStringLiteral("fattura.xml")));
    QVERIFY(ran);
    QCOMPARE(app.platform.modals, QStringList{"frmAnteprima"});
    QCOMPARE(actions, (QStringList{"Stampa", "Ingrandisci", "Riduci", "Pagina intera", "Schermo intero", "Crea PDF",
                                   "Salva allegati…", "Chiudi"}));
    QVERIFY(pdfReadingText(app.path(QStringLiteral("Fattura.pdf"))).contains(QStringLiteral("Officina Nord Srl")));
    QCOMPARE(app.platform.opened, QStringList{'"' + app.path(QStringLiteral("Fattura.pdf")) + '"'});
    const QString ask =
        QStringLiteral("Nella cartella scelta esistono già questi file:\r\n  preventivo 7-2026.txt\r\n\r\n"
                       "Si vogliono sostituire con gli allegati della fattura?");
    QCOMPARE(app.platform.messages,
             (Messages{{MessageKind::Question, kAskOpen},
                       {MessageKind::Question, ask},
                       {MessageKind::Notice, QStringLiteral("File lasciati come erano:\r\n  preventivo 7-2026.txt")},
                       {MessageKind::Question, ask},
                       {MessageKind::Notice, QStringLiteral("Allegati salvati nella cartella \"%1\":\r\n  preventivo "
                                                            "7-2026.txt")
                                                 .arg(folder)}}));
    QVERIFY(app.tmp.read(QStringLiteral("scelta/preventivo 7-2026.txt")).startsWith("Preventivo n. 7/2026"));
    QCOMPARE(app.platform.printed.size(), std::size_t(1));
    QVERIFY(pdfText(app.platform.printed.front()).contains(QStringLiteral("Officina Nord Srl")));
}

void FatturaViewTest::refusedFileOpensNothing() {
    TestApp app;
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

void FatturaViewTest::invoiceWithoutAttachments() {
    TestApp app;
    QByteArray bytes = invoice();
    bytes.remove(bytes.indexOf("<Allegati>"), bytes.indexOf("</Allegati>") + 11 - bytes.indexOf("<Allegati>"));
    app.tmp.write(QStringLiteral("fattura.xml"), bytes);
    bool enabled = true;
    app.platform.onModal([&](QDialog& d) { enabled = action(d, QStringLiteral("actSalvaAllegati"))->isEnabled(); });
    showInvoice(app.ctx, nullptr, app.path(QStringLiteral("fattura.xml")));
    QVERIFY(!enabled);
}

TALLIVO_TEST_MAIN(FatturaViewTest)
#include "FatturaViewTest.moc"
