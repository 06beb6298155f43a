/*
 * Tests the VAT registers dialog as opened from the receipts or payments card. Each test writes a
 * business profile and a VAT index of rows made by `row`, fixes the clock, and triggers
 * `actRegistriIva`. The checks run inside the `onModal` handler while the dialog is open. The
 * `seen` flag proves afterwards that the dialog opened. `rowTexts` reads grid rows back as display
 * text, so they can be compared with the labels shown or with the table the core register builds.
 */
#include "core/archive/Archive.h"
#include "core/fatturapa/VatRows.h"
#include "core/issuing/Business.h"
#include "core/vat/VatRegister.h"
#include "support/IssueFixture.h"
#include "support/PdfText.h"
#include "support/ui/TestApp.h"
#include "ui/einvoice/RegistriIva.h"
#include "ui/registers/RegPagamenti.h"
#include "ui/registers/Registro.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace tallivo;
using namespace tallivo::test;
using einvoice::VatRow;
using einvoice::VatSide;

namespace {

// Builds a sale or purchase row at 22%, with tax rounded down by integer division. For example,
// taxable 100000 gives tax 22000, which the grid shows as "1.000,00" and "220,00". The file name
// is derived from the number, so "10" maps to "10.xml".
VatRow row(VatSide side, const QString& number, QDate date, qint64 taxable, const QString& chargeability) {
    VatRow r;
    r.side = side;
    r.file = number + QStringLiteral(".xml");
    r.entry = 1;
    r.type = QStringLiteral("TD01");
    r.number = number;
    r.date = r.registered = date;
    r.party = QStringLiteral("Officina Nord Srl");
    r.vat = QStringLiteral("09876543217");
    r.rate = QStringLiteral("22.00");
    r.taxable = taxable;
    r.tax = taxable * 22 / 100;
    r.chargeability = chargeability;
    return r;
}

// Collects the display text of every column of row `r`, in column order.
QStringList rowTexts(QTableView* grid, int r) {
    QStringList texts;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        texts.append(grid->model()->index(r, c).data().toString());
    return texts;
}

} // namespace

// QtTest runs each private slot as a test, feeding `quarterFromEitherCard` once per row added by
// its `_data` slot.
class VatWindowTest : public QObject {
    Q_OBJECT
private slots:
    void quarterFromEitherCard_data();
    void quarterFromEitherCard();
    void manyLinesReadAsDrawn();
};

void VatWindowTest::quarterFromEitherCard_data() {
    QTest::addColumn<bool>("payments");
    // The same checks run once per card, since both cards are cast to `OperationCard` and expose
    // the same action.
    QTest::newRow("receipts card") << false;
    QTest::newRow("payments card") << true;
}

// A quarterly business opens the window on the quarter just ended: both registers and the settlement with the amount
// to pay and its tribute code; Stampa prints the tab shown, Crea PDF writes it; the index rebuilt from no files holds
// nothing, and the tabs say so.
void VatWindowTest::quarterFromEitherCard() {
    QFETCH(bool, payments);
    TestApp app;
    app.createAll();
    einvoice::Business business = sampleBusiness();
    business.settlement = einvoice::kQuarterly;
    einvoice::writeBusiness(app.tmp.folder(), business);
    // Purchases are passed inside the sales list, each tagged by its side. The sales are 1000 at
    // chargeability "I" and 500 at "S", and the purchase is 200.
    app.tmp.write(
        einvoice::kVatIndexFile,
        einvoice::vatIndexLines(
            {}, {row(VatSide::Sales, QStringLiteral("7"), QDate(2026, 2, 10), 100000, QStringLiteral("I")),
                 row(VatSide::Sales, QStringLiteral("8"), QDate(2026, 3, 2), 50000, QStringLiteral("S")),
                 row(VatSide::Purchases, QStringLiteral("A1"), QDate(2026, 1, 20), 20000, QStringLiteral("I"))}));
    // On 8 April the quarter just ended is the first, from January to March, which sets the period
    // the dialog opens on.
    app.platform.clock = QDateTime(QDate(2026, 4, 8), QTime(9, 0));
    OperationCard* card = payments ? static_cast<OperationCard*>(app.window<TfrmRegPagamenti>())
                                   : static_cast<OperationCard*>(app.window<TfrmRegistro>());
    app.windows.open(card, app.windows.menu());
    bool seen = false;
    app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmRegistriIva&>(d);
        seen = true;
        QCOMPARE(w.cboPeriodicita->currentText(), QStringLiteral("Trimestrale"));
        QCOMPARE(w.cboPeriodo->currentText(), QStringLiteral("1° trimestre"));
        QCOMPARE(w.txtAnno->text(), QStringLiteral("2026"));
        // The tabs are sales, purchases and settlement, as index 2 prints the tribute code.
        QCOMPARE(w.tabRegistri->count(), 3);
        // The settlement excludes split-payment sale 8, yet the sales grid still holds it.
        QCOMPARE(w.grdVendite->model()->rowCount(), 2);
        // The first column is a running number, not the invoice number "7".
        QCOMPARE(rowTexts(w.grdVendite, 0), (QStringList{"1", "10/02/2026", "7", "TD01", "Officina Nord Srl",
                                                         "09876543217", "1.000,00", "220,00", "1.220,00"}));
        // Amounts to the right, the rest as it comes.
        const auto aligned = [&](int c) {
            return w.grdVendite->model()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        };
        QCOMPARE(aligned(6), Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(aligned(2), Qt::Alignment());
        QCOMPARE(w.grdAcquisti->model()->rowCount(), 1);
        QVERIFY(w.txtTotaliVendite->toPlainText().contains(QStringLiteral("22%")));
        // 220 due, 44 deducted, 1 % interest on 176: the split-payment sale is listed, not counted.
        QCOMPARE(w.lblVersamento->text(),
                 QStringLiteral("Liquidazione IVA 1° trimestre 2026: da versare 177,76 €, codice tributo 6031."));
        QVERIFY(w.txtNoteLiquidazione->toPlainText().contains(QStringLiteral("Scissione dei pagamenti")));

        // Stampa prints the tab shown; Crea PDF writes it in the program folder and offers to open it.
        w.tabRegistri->setCurrentIndex(2);
        click(w.btnStampa);
        // Only the current tab goes to the printer, so exactly one print job is expected.
        QCOMPARE(app.platform.printed.size(), std::size_t(1));
        QVERIFY(pdfText(app.platform.printed.front()).contains(QStringLiteral("Codice tributo 6031")));
        w.tabRegistri->setCurrentIndex(0);
        // Declines the offer to open the written PDF, so nothing is launched.
        app.platform.answerNext(Answer::No);
        click(w.btnPDF);
        // The file name carries the year and the quarter "T1".
        const QString pdf = app.path(QStringLiteral("RegistroIVAVendite_2026-T1.pdf"));
        QVERIFY(QFileInfo::exists(pdf));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Registro IVA vendite dal 01/01/2026 al 31/03/2026")));

        // A month of the same year, chosen and shown: January's credit of 44 carried.
        w.cboPeriodicita->setCurrentIndex(0);
        w.cboPeriodo->setCurrentIndex(1);
        click(w.btnMostra);
        QCOMPARE(w.grdVendite->model()->rowCount(), 1);
        QCOMPARE(w.lblVersamento->text(),
                 QStringLiteral("Liquidazione IVA febbraio 2026: da versare 176,00 €, codice tributo 6002."));

        // Made again from the files, of which there are none.
        app.platform.answerNext(Answer::Yes);
        click(w.btnRicostruisci);
        QCOMPARE(w.grdVendite->model()->rowCount(), 0);
        click(w.btnChiudi);
    });
    card->actRegistriIva->trigger();
    QVERIFY(seen);
    const Messages said = app.platform.takeMessages();
    // The rebuild reports its count as the last message, after the dialog closes.
    QCOMPARE(said.back().text, QStringLiteral("Indice IVA ricostruito: 0 fatture."));
}

// A month of more lines than the view keeps: every row shows what the register's table says, read in order and back
// again, one rejected invoice left out.
void VatWindowTest::manyLinesReadAsDrawn() {
    TestApp app;
    app.createAll();
    einvoice::writeBusiness(app.tmp.folder(), sampleBusiness());
    std::vector<VatRow> rows;
    // Days cycle as 1 + i % 31, so every row lands on a real March date from the 1st to the 31st.
    // Taxable amounts are 1000 + i, so each row differs.
    for (int i = 0; i < 5000; ++i)
        rows.push_back(
            row(VatSide::Sales, QString::number(i + 1), QDate(2026, 3, 1 + i % 31), 1000 + i, QStringLiteral("I")));
    // Marks invoice "10.xml" (row number 10, i = 9) as rejected, leaving 4999 rows.
    rows.push_back(einvoice::vatMarkOf(VatSide::Sales, QStringLiteral("10.xml"), einvoice::VatMark::Rejected));
    app.tmp.write(einvoice::kVatIndexFile, einvoice::vatIndexLines({}, rows));
    app.platform.clock = QDateTime(QDate(2026, 4, 8), QTime(9, 0));
    // The expected rows come from the core register code, independently of the window, for the
    // same folder, side and month.
    const vat::VatTable expected =
        vat::registerTable(vat::readRegister(app.tmp.folder(), VatSide::Sales, QDate(2026, 3, 1), QDate(2026, 3, 31)));
    QCOMPARE(expected.rows.size(), std::size_t(4999));
    OperationCard* card = app.window<TfrmRegistro>();
    app.windows.open(card, app.windows.menu());
    bool seen = false;
    app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmRegistriIva&>(d);
        seen = true;
        // The clock is 8 April and the business keeps the default settlement, so the dialog opens
        // on March.
        QCOMPARE(w.cboPeriodo->currentText(), QStringLiteral("marzo"));
        QCOMPARE(w.grdVendite->model()->rowCount(), 4999);
        for (int pass = 0; pass < 2; ++pass)
            for (int n = 0; n < 4999; ++n) {
                // The second pass runs from the last row back to the first, so rows are read out
                // of order as well as in order.
                const int r = pass == 0 ? n : 4998 - n;
                QCOMPARE(rowTexts(w.grdVendite, r), expected.rows[std::size_t(r)]);
            }
        click(w.btnChiudi);
    });
    card->actRegistriIva->trigger();
    QVERIFY(seen);
}

TALLIVO_TEST_MAIN(VatWindowTest)
#include "VatWindowTest.moc"
