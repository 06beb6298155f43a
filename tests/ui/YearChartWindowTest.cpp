#include "core/charts/YearText.h"
#include "core/printing/YearChartReport.h"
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

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QValueAxis>

#include <fcntl.h>
#include <unistd.h>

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
    void yearAndQuarters();
    void rereadCancelled();
    void largeMonthAndAmounts();
    void unreadableRecordAndRegister();
};

void YearChartWindowTest::fromEitherSelection_data() {
    QTest::addColumn<bool>("expense");
    QTest::newRow("income") << false;
    QTest::newRow("expense") << true;
}

// The selection's year and filters, the latter on both registers whichever selection opened the chart, as from the
// terminal; the chart, the table, the year before shown or hidden with the title, what a bar says and how long,
// the page printed and written as a PDF, and the help.
void YearChartWindowTest::fromEitherSelection() {
    QFETCH(bool, expense);
    const QString filters = QStringLiteral("Incassi e pagamenti: cliente o fornitore \"rossi\"");
    const QStringList march{"Marzo", "1.000,00", "30,00", "970,00", "80,00", "0,00", "80,00", "+1.112,5%"};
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
        QCOMPARE(tableRow(w, 12).at(3), march.at(3)); // the year's difference is March's
        QVERIFY(w.grfAndamento->isVisible());
        QVERIFY(!w.lblVuoto->isVisible());
        QList<QBarSet*> sets = barSets(w);
        QCOMPARE(sets.size(), 4);
        QCOMPARE(sets.at(1)->label(), QStringLiteral("Incassi 2025"));
        for (int m = 0; m < 12; ++m)
            QCOMPARE(sets.at(3)->at(m), w.figures().payments.year.months[std::size_t(m)]);
        // The tip stays while the mouse rests on the bar, even where the tip itself is, and goes when it leaves.
        QLabel* tip = w.grfAndamento->lblSuggerimento;
        QChart* chart = w.grfAndamento->chart();
        // The months run from -0.5 to 11.5 over the plot, the bars' axis (on the left) from 0 up.
        const auto onView = [&](double period, double share) {
            const QRectF plot = chart->plotArea();
            return w.grfAndamento->mapFromScene(chart->mapToScene(
                {plot.left() + (period + 0.5) / 12 * plot.width(), plot.bottom() - share * plot.height()}));
        };
        // March's receipts of the year, the second of four bars of 0.2 from 1.6: its middle is at 2 - 0.1.
        const QPoint bar = onView(1.9, 0.05);
        const auto moveTo = [&](QPoint at) {
            QWidget* view = w.grfAndamento->viewport();
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
        };
        moveTo(bar);
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->text(), charts::barTip(w.figures(), ArchiveKind::Incassi, charts::Period::Month, 2, false));
        moveTo(bar + QPoint(1, -2));
        QVERIFY(tip->isVisible());
        QVERIFY(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
        moveTo(onView(8, 0.95));
        QVERIFY(!tip->isVisible());
        // The difference on an axis of its own, on the right.
        QCOMPARE(w.grfAndamento->chart()->axes(Qt::Vertical).size(), 2);
        w.chkAnnoPrecedente->setChecked(false);
        QCOMPARE(w.lblAnno->text(), QStringLiteral("Anno 2025"));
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
         {QStringLiteral("Andamento dell'anno"), QStringLiteral("Anno 2025"), filters, march.join(QLatin1Char(' ')),
          QStringLiteral("Stampa eseguita in data 14/03/2026 alle ore 10:30:00")})
        QVERIFY2(page.contains(expected), qPrintable(expected));
    // What was printed is what was shown: the year before hidden, so not in the title nor in the legend, only in
    // the table.
    QVERIFY(!page.contains(QStringLiteral("confrontato")));
    QCOMPARE(page.count(QStringLiteral("Incassi 2024")), 1);
    const QString pdf = app.path(QStringLiteral("Andamento_2025.pdf"));
    QCOMPARE(pdfText(pdf), page);
    QCOMPARE(app.platform.messages,
             (Messages{{MessageKind::Question, QStringLiteral("L'esportazione del grafico in PDF è terminata con "
                                                              "successo.\r\n\r\nFile: ") +
                                                   pdf + QStringLiteral("\r\n\r\nSi vuole aprire il file?")}}));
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

// No operation in the year: the window and the page say so, with the filter, instead of drawing an axis of
// nothing; the table of zeros stays, and it prints.
void YearChartWindowTest::emptyYear() {
    TestApp app;
    appendOperations(app.tmp.folder(), ArchiveKind::Incassi, {{"10/03/2019", "Rossi Mario", "1000"}});
    StatementMenu* menu = selection(app, true, "2030");
    menu->txtParty->setText(QStringLiteral("rossi"));
    const QString empty =
        QStringLiteral("Nessun incasso e nessun pagamento nel 2030 per cliente o fornitore \"rossi\"");
    openChart(app, menu, [&](TfrmAndamento& w) {
        QVERIFY(w.filled());
        QVERIFY(w.lblVuoto->isVisible());
        QCOMPARE(w.lblVuoto->text(), empty);
        QVERIFY(!w.grfAndamento->isVisible());
        QCOMPARE(tableRow(w, 12), (QStringList{"Totale", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "—"}));
        click(w.btnStampa);
    });
    QVERIFY(app.platform.messages.empty());
    QCOMPARE(app.platform.printed.size(), std::size_t(1));
    const QString page = pdfText(app.platform.printed.front());
    QVERIFY(page.contains(QStringLiteral("Dicembre 0,00 0,00 0,00 0,00 0,00 0,00 —")));
    QVERIFY(page.contains(empty));
    QVERIFY(!page.contains(QStringLiteral("€ 100")));
}

// The year chosen in the window is read beside it and shown whole: title, table, chart and page; the view by
// quarter in the chart, the table and on paper.
void YearChartWindowTest::yearAndQuarters() {
    TestApp app;
    appendOperations(
        app.tmp.folder(), ArchiveKind::Incassi,
        {{"10/03/2025", "Rossi Mario", "1000"}, {"05/05/2024", "Bianchi", "50"}, {"12/11/2023", "Neri", "7"}});
    StatementMenu* menu = selection(app, false, "2025");
    openChart(app, menu, [&](TfrmAndamento& w) {
        QCOMPARE(w.spnAnno->value(), 2025);
        w.spnAnno->stepDown();
        QVERIFY(QTest::qWaitFor([&] { return w.figures().year == 2024; }));
        QCOMPARE(w.lblAnno->text(), QStringLiteral("Anno 2024 confrontato con il 2023"));
        QCOMPARE(w.tblMesi->horizontalHeaderItem(1)->text(), QStringLiteral("Incassi 2024"));
        QCOMPARE(tableRow(w, 4).mid(0, 2), (QStringList{"Maggio", "50,00"}));
        QCOMPARE(barSets(w).at(1)->at(4), 50.0);
        w.optTrimestri->setChecked(true);
        QCOMPARE(w.tblMesi->rowCount(), 5);
        QCOMPARE(tableRow(w, 1), (QStringList{"2° trimestre", "50,00", "0,00", "50,00", "0,00", "0,00", "0,00", "—"}));
        QCOMPARE(tableRow(w, 3).mid(4, 3), (QStringList{"7,00", "0,00", "7,00"}));
        QCOMPARE(barSets(w).at(1)->count(), 4);
        auto* periods = qobject_cast<QBarCategoryAxis*>(w.grfAndamento->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(periods);
        QCOMPARE(periods->categories().first(), QStringLiteral("1° trim."));
        click(w.btnStampa);
        w.optMesi->setChecked(true);
        QCOMPARE(w.tblMesi->rowCount(), 13);
    });
    const QString page = pdfText(app.platform.printed.front());
    for (const char* expected : {"Anno 2024 confrontato con il 2023", "Trimestre", "2° trimestre 50,00 0,00 50,00",
                                 "4° trim.", "Andamento dell'anno"})
        QVERIFY2(page.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(!page.contains(QStringLiteral("Maggio")));
}

// Annulla during the reading of another year, or a register that cannot be read, keeps the year shown, in the
// field too.
void YearChartWindowTest::rereadCancelled() {
    TestApp app(std::chrono::milliseconds(10000));
    appendOperations(app.tmp.folder(), ArchiveKind::Incassi, {{"10/03/2025", "Rossi Mario", "1000"}});
    StatementMenu* menu = selection(app, false, "2025");
    bool progressShown = false;
    openChart(app, menu, [&](TfrmAndamento& w) {
        // Another copy of the program holds the register a while: the reading waits, with its bar.
        const int held =
            ::open(QFile::encodeName(app.path(QStringLiteral("Operazioni_Incassi.pro"))).constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        QVERIFY(held >= 0 && ::fcntl(held, F_OFD_SETLK, &lock) == 0);
        // Looked for from the reading's own event loop, however slow the machine; let go in any case after a while.
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, &w, [&] {
            auto* progress = w.findChild<QProgressDialog*>(QStringLiteral("dlgAvanzamento"));
            progressShown = progress && progress->isVisible();
            if (!progressShown && waited.elapsed() < 20000)
                return;
            poll.stop();
            if (progress)
                click(progress->findChild<QPushButton*>());
            ::close(held);
        });
        poll.start(50);
        w.spnAnno->setValue(2020);
        QVERIFY(QTest::qWaitFor([&] { return w.spnAnno->value() == 2025 && w.spnAnno->isEnabled(); }, 20000));
        QVERIFY(w.isVisible());
        QCOMPARE(w.figures().year, 2025);
        QCOMPARE(w.lblAnno->text(), QStringLiteral("Anno 2025 confrontato con il 2024"));
        QCOMPARE(tableRow(w, 2).at(1), QStringLiteral("1.000,00"));
        QVERIFY(app.platform.messages.empty());

        // A register that cannot be read says why, and the year shown stays too.
        QFile::remove(app.path(QStringLiteral("Operazioni_Pagamenti.pro")));
        QVERIFY(QDir().mkdir(app.path(QStringLiteral("Operazioni_Pagamenti.pro"))));
        w.spnAnno->setValue(2021);
        QVERIFY(QTest::qWaitFor([&] { return !app.platform.messages.empty(); }));
        QCOMPARE(app.platform.messages.front().kind, MessageKind::Plain);
        QVERIFY(QTest::qWaitFor([&] { return w.spnAnno->value() == 2025; }));
        QVERIFY(w.isVisible());
        QCOMPARE(w.figures().year, 2025);
    });
    QVERIFY(progressShown);
}

// A month far above the others is drawn cut with its value, on screen and on paper, and amounts of a thousand
// billion keep their axis labels whole on paper, on both sides.
void YearChartWindowTest::largeMonthAndAmounts() {
    TestApp app;
    appendOperations(app.tmp.folder(), ArchiveKind::Incassi,
                     {{"10/03/2025", "Rossi Mario", "999000000000"},
                      {"10/04/2025", "Rossi Mario", "150000000000"},
                      {"10/05/2025", "Rossi Mario", "200000000000"}});
    StatementMenu* menu = selection(app, false, "2025");
    charts::YearFigures figures;
    openChart(app, menu, [&](TfrmAndamento& w) {
        w.chkAnnoPrecedente->setChecked(false);
        QValueAxis* values = nullptr;
        for (QAbstractAxis* axis : w.grfAndamento->chart()->axes(Qt::Vertical))
            if (axis->alignment() == Qt::AlignLeft)
                values = qobject_cast<QValueAxis*>(axis);
        QVERIFY(values);
        QCOMPARE(values->max(), 200000000000.0);
        QStringList written;
        for (QGraphicsItem* item : w.grfAndamento->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
                written.append(text->text());
        QVERIFY2(written.contains(QStringLiteral("€ 999.000.000.000,00")), qPrintable(written.join(u'|')));
        figures = w.figures();
        click(w.btnStampa);
    });
    const QString page = pdfText(app.platform.printed.front());
    for (const char* expected : {"€ 999.000.000.000,00", "€ 200.000.000.000", "€ 2.000.000.000.000"})
        QVERIFY2(page.contains(QString::fromUtf8(expected)), qPrintable(page));
    // Every amount drawn on the page fits its place, inside the chart's frame.
    const report::PreparedReport prepared =
        yearChartReport(figures, charts::YearQuery::both(2025, {}), {charts::Period::Month, false})
            .prepare(QDateTime());
    int amounts = 0;
    for (const report::PageItem& item : prepared.pages.front().items) {
        const report::ReportObject& look = prepared.objectOf(item);
        if (item.kind != report::ObjectKind::Memo || item.lines.size() != 1 || !item.lines.front().startsWith(u'€'))
            continue;
        ++amounts;
        QVERIFY2(report::textWidth(look, item.lines.front()) <= item.rect.width() - 1, qPrintable(item.lines.front()));
        QVERIFY2(item.rect.left() >= 10 && item.rect.right() <= 287, qPrintable(item.lines.front()));
    }
    QCOMPARE(amounts, 2 * 5 + 1); // two axes of five labels, and the bar drawn cut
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
