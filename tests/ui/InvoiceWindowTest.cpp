#include "core/archive/RecordActions.h"
#include "core/einvoice/Identity.h"
#include "support/ui/TestApp.h"
#include "ui/einvoice/Azienda.h"
#include "ui/einvoice/ImportaFatture.h"
#include "ui/registers/RegPagamenti.h"
#include "ui/registers/Registro.h"
#include "ui/shell/Avvio.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

using namespace tallivo;
using namespace tallivo::test;

namespace {

QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(TALLIVO_FIXTURES "/fatture/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files dropped from the file manager onto a window.
bool drop(QWidget* target, const QStringList& paths) {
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
    return true;
}

QStringList rowOf(QTableWidget* grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells.append(grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

} // namespace

class InvoiceWindowTest : public QObject {
    Q_OBJECT
private slots:
    void dropOnTheMenuAsksTheIdentityFirst();
    void dropOnARegisterCardOpensTheEntry();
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
        for (int r = 0; r < w.grdEsiti->rowCount(); ++r)
            rows.append(rowOf(w.grdEsiti, r).join(QLatin1Char('|')));
        progress = w.prgAvanzamento->value();
        summary = w.lblRiepilogo->text();
        click(w.btnChiudi);
    });
    QVERIFY(drop(menu, {app.path(QStringLiteral("fatture"))}));
    QCOMPARE(app.platform.modals, (QStringList{"TfrmAzienda", "TfrmImportaFatture"}));
    QCOMPARE(app.platform.takeMessages().front().kind, MessageKind::Warning); // the wrong partita IVA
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
    // Files that are not invoices are said so, and nothing opens.
    app.tmp.write(QStringLiteral("nota.txt"), "appunti");
    QVERIFY(drop(card, {app.path(QStringLiteral("nota.txt"))}));
    QCOMPARE(app.platform.takeMessages().back().text,
             QStringLiteral("Attenzione: tra i file trascinati non ci sono fatture elettroniche (file .xml o .p7m)."));
}

QTEST_MAIN(InvoiceWindowTest)
#include "InvoiceWindowTest.moc"
