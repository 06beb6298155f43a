#include "core/charts/YearText.h"
#include "core/statements/Statement.h"
#include "support/Operations.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "support/ui/TestApp.h"
#include "ui/base/PictureButton.h"
#include "ui/charts/Andamento.h"
#include "ui/charts/YearChart.h"
#include "ui/help/Guida.h"
#include "ui/statements/StatementMenu.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>

using namespace tallivo;
using namespace tallivo::test;

namespace {

// A statement selection of the program, the year typed in it.
StatementMenu* selection(TestApp& app, bool expense, const char* year) {
    app.createAll();
    StatementMenu* menu = expense ? static_cast<StatementMenu*>(app.window<TfrmMenuRiepPagamenti>())
                                  : static_cast<StatementMenu*>(app.window<TfrmMenuRiepCosti>());
    app.windows.open(menu, app.windows.menu());
    menu->txtAnno->setText(QLatin1String(year));
    return menu;
}

// Opens the chart from the selection and hands it, once drawn, to `look`.
void openChart(TestApp& app, StatementMenu* menu, const std::function<void(TfrmAndamento&)>& look) {
    app.platform.onModal([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmAndamento&>(d);
        QVERIFY(QTest::qWaitFor([&] { return w.filled() || !w.isVisible(); }));
        look(w);
    });
    click(menu->btnAndamento);
    QCOMPARE(app.platform.modals.value(0), QStringLiteral("TfrmAndamento"));
}

QList<QBarSet*> barSets(TfrmAndamento& w) {
    for (QAbstractSeries* s : w.grfAndamento->chart()->series())
        if (auto* bars = qobject_cast<QBarSeries*>(s))
            return bars->barSets();
    return {};
}

QStringList tableRow(TfrmAndamento& w, int row) {
    QStringList cells;
    for (int c = 0; c < w.tblMesi->columnCount(); ++c)
        cells.append(w.tblMesi->item(row, c) ? w.tblMesi->item(row, c)->text() : QString());
    return cells;
}

} // namespace

class YearChartWindowTest : public QObject {
    Q_OBJECT
private slots:
    void fromEitherSelection_data();
    void fromEitherSelection();
    void badYear();
    void emptyYear();
    void unreadableRecordAndRegister();
};

void YearChartWindowTest::fromEitherSelection_data() {
    QTest::addColumn<bool>("expense");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QStringList>("march");
    // Whichever selection opened it, the filter is on both registers, as from the terminal.
    QTest::newRow("income") << false << "Incassi e pagamenti: cliente o fornitore \"rossi\""
                            << QStringList{"Marzo", "1.000,00", "30,00", "970,00", "80,00", "0,00"};
    QTest::newRow("expense") << true << "Incassi e pagamenti: cliente o fornitore \"rossi\""
                             << QStringList{"Marzo", "1.000,00", "30,00", "970,00", "80,00", "0,00"};
}

// The selection's year and filters, the latter on both registers; the chart, the table, the year before
// shown or hidden, what a bar says, the page printed and written as a PDF, and the help.
void YearChartWindowTest::fromEitherSelection() {
    QFETCH(bool, expense);
    QFETCH(QString, filters);
    QFETCH(QStringList, march);
    TestApp app;
    appendOperations(
        app.tmp.folder(), ArchiveKind::Incassi,
        {{"10/03/2025", "Rossi Mario", "1000"}, {"11/03/2025", "Bianchi", "50"}, {"12/03/2024", "Rossi Mario", "80"}});
    appendOperations(app.tmp.folder(), ArchiveKind::Pagamenti,
                     {{"10/03/2025", "Rossi Forniture", "30"}, {"11/03/2025", "Verdi", "5"}});
    StatementMenu* menu = selection(app, expense, "2025");
    menu->txtParty->setText(QStringLiteral("rossi"));
    openChart(app, menu, [&](TfrmAndamento& w) {
        QCOMPARE(w.lblAnno->text(), QStringLiteral("Anno 2025 confrontato con il 2024"));
        QCOMPARE(w.lblFiltri->text(), filters);
        QCOMPARE(tableRow(w, 2), march);
        QCOMPARE(tableRow(w, 12).at(1), march.at(1)); // the year's total is March's
        QList<QBarSet*> sets = barSets(w);
        QCOMPARE(sets.size(), 4);
        QCOMPARE(sets.at(1)->label(), QStringLiteral("Incassi 2025"));
        for (int m = 0; m < 12; ++m)
            QCOMPARE(sets.at(3)->at(m), w.figures().payments.year.months[std::size_t(m)]);
        emit sets.at(1)->hovered(true, 2);
        QCOMPARE(QToolTip::text(), charts::barTip(w.figures(), ArchiveKind::Incassi, 2, false));
        w.chkAnnoPrecedente->setChecked(false);
        sets = barSets(w);
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets.at(0)->label(), QStringLiteral("Incassi 2025"));

        click(w.btnStampa);
        click(w.btnPDF);
        app.platform.onModal([](QDialog& help) {
            QCOMPARE(dynamic_cast<TfrmGuida&>(help).lblTitolo->text(), QStringLiteral("Andamento dell'anno."));
        });
        click(w.imgGuida);
        click(w.btnEsci);
    });
    // The terminal's figures for the same filter.
    QCOMPARE(
        charts::textLines(charts::runYearQuery(app.tmp.folder(), charts::YearQuery::both(2025, {"rossi", ""}))).at(2),
        QStringLiteral("Marzo\t1000,00\t30,00\t970,00\t80,00\t0,00"));
    QCOMPARE(app.platform.printed.size(), std::size_t(1));
    const QString page = pdfText(app.platform.printed.front());
    for (const QString& expected :
         {QStringLiteral("Andamento dell'anno"), QStringLiteral("Anno 2025 confrontato con il 2024"), filters,
          march.join(QLatin1Char(' ')), QStringLiteral("Stampa eseguita in data 14/03/2026 alle ore 10:30:00")})
        QVERIFY2(page.contains(expected), qPrintable(expected));
    // What was printed is what was shown: the year before hidden, so not in the legend, only in the table.
    QCOMPARE(page.count(QStringLiteral("Incassi 2024")), 1);
    const QString pdf = app.path(QStringLiteral("Andamento_2025.pdf"));
    QCOMPARE(pdfText(pdf), page);
    QCOMPARE(app.platform.messages,
             (Messages{{MessageKind::Question, QStringLiteral("L'esportazione del grafico in PDF è terminata con "
                                                              "successo.\r\n\r\nSi vuole aprire il file?")}}));
    QCOMPARE(app.platform.opened, QStringList{QLatin1Char('"') + pdf + QLatin1Char('"')});
    QCOMPARE(app.platform.modals, (QStringList{"TfrmAndamento", "TfrmGuida"}));
}

void YearChartWindowTest::badYear() {
    TestApp app;
    StatementMenu* menu = selection(app, false, "201");
    QApplication::setActiveWindow(menu);
    QVERIFY(QTest::qWaitForWindowActive(menu));
    click(menu->btnAndamento);
    QCOMPARE(app.platform.messages, (Messages{{MessageKind::Warning, statements::kYearWarningText}}));
    QVERIFY(menu->txtAnno->hasFocus());
    QVERIFY(app.platform.modals.isEmpty());
}

// No operation in the year: a chart of zeros and a table of zeros, without a word; it prints.
void YearChartWindowTest::emptyYear() {
    TestApp app;
    appendOperations(app.tmp.folder(), ArchiveKind::Incassi, {{"10/03/2019", "Rossi Mario", "1000"}});
    StatementMenu* menu = selection(app, true, "2030");
    openChart(app, menu, [&](TfrmAndamento& w) {
        QVERIFY(w.filled());
        for (QBarSet* set : barSets(w))
            for (int m = 0; m < 12; ++m)
                QCOMPARE(set->at(m), 0.0);
        QCOMPARE(tableRow(w, 12), (QStringList{"Totale", "0,00", "0,00", "0,00", "0,00", "0,00"}));
        click(w.btnStampa);
    });
    QVERIFY(app.platform.messages.empty());
    QCOMPARE(app.platform.printed.size(), std::size_t(1));
    QVERIFY(pdfText(app.platform.printed.front()).contains(QStringLiteral("Dicembre 0,00 0,00 0,00 0,00 0,00")));
}

// A record the statement would leave out is left out with its warning; a register that cannot be read draws no
// chart at all.
void YearChartWindowTest::unreadableRecordAndRegister() {
    TestApp app;
    appendOperations(app.tmp.folder(), ArchiveKind::Incassi,
                     {{"10/03/2025", "Rossi Mario", "1.000,00"}, {"11/03/2025", "Bianchi", "50"}});
    StatementMenu* menu = selection(app, false, "2025");
    openChart(app, menu, [&](TfrmAndamento& w) { QCOMPARE(tableRow(w, 2).at(1), QStringLiteral("50,00")); });
    QCOMPARE(
        app.platform.takeMessages(),
        (Messages{{MessageKind::Warning,
                   QStringLiteral("Attenzione: alcune operazioni del registro degli incassi contengono una data "
                                  "o un importo non validi e non sono state incluse nel riepilogo (schede n. 1).")}}));

    QFile::remove(app.path(QStringLiteral("Operazioni_Pagamenti.pro")));
    QVERIFY(QDir().mkdir(app.path(QStringLiteral("Operazioni_Pagamenti.pro"))));
    bool drawn = true;
    openChart(app, menu, [&](TfrmAndamento& w) { drawn = w.filled() || w.isVisible(); });
    QVERIFY(!drawn);
    QCOMPARE(app.platform.messages.size(), std::size_t(1));
    QCOMPARE(app.platform.messages.front().kind, MessageKind::Plain);
}

TALLIVO_TEST_MAIN(YearChartWindowTest)
#include "YearChartWindowTest.moc"
