/*
 * Reads one year's figures from the registers in the archive folder and shows them as a chart and
 * a table, with commands to print them or write them to PDF. The constructor only builds and wires
 * the widgets; showEvent schedules fill once, and fill calls read for the query's year, while a
 * later change of the year field goes through spnAnnoChanged to read again. Only a successful read
 * replaces m_query and m_figures; draw and showTable then rebuild the view from those and from
 * options(). The period choice and the previous-year box redraw from the stored figures without
 * reading, and m_filled keeps them and the year field idle until the first reading succeeds.
 */
#include "ui/charts/Andamento.h"

#include "core/charts/YearText.h"
#include "core/printing/YearChartReport.h"
#include "ui/base/Banner.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/FileDialogs.h"
#include "ui/base/LongWork.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/charts/YearChart.h"
#include "ui/help/Guida.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tallivo {
namespace {

// Starting height in pixels of each table row; fitTable sizes the table from the actual total of
// the rows, so taller rows still fit.
constexpr int kRowHeight = 17;

// Plain text, so texts built from the query and the figures show as written and are never taken as
// rich text.
QLabel* label(const QString& name, QWidget* parent) {
    auto* l = named(new QLabel(parent), name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// autoDefault off: in a QDialog an auto-default button would be pressed by Enter, and Enter in the
// year field must only commit the year.
QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = named(new QPushButton(text, parent), name);
    b->setFixedSize(150, 32);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmAndamento::TfrmAndamento(AppContext& ctx, QWidget* owner, const charts::YearQuery& query, const QColor& gradient)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint),
      m_ctx(ctx), m_query(query) {
    setObjectName(QStringLiteral("TfrmAndamento"));
    setWindowTitle(QStringLiteral(" Tallivo - ") + charts::chartTitle());
    setWindowState(Qt::WindowMaximized);
    setMinimumSize(900, 640);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    setFont(font);
    // The family's colour running down to white, as behind the statement windows.
    QLinearGradient background(0, 0, 0, 1);
    // In object mode the points (0,0) and (0,1) are relative to the filled area, so the gradient
    // runs from top to bottom of the window at any size.
    background.setCoordinateMode(QGradient::ObjectMode);
    background.setColorAt(0, gradient);
    background.setColorAt(1, Qt::white);
    QPalette look = palette();
    look.setBrush(QPalette::Window, background);
    setPalette(look);
    // Without this the window brush set above would not be painted behind the children.
    setAutoFillBackground(true);

    auto* sheet = new Panel(QStringLiteral("panContainer"), Qt::white, this, palette::kBandBorder, 8);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(sheet);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(10, 8, 10, 10);

    imgLogo = new Banner(QStringLiteral("imgLogo"), charts::chartTitle(), sheet);
    imgLogo->setFixedHeight(56);
    imgGuida = new PictureButton(QStringLiteral("imgGuida"), QStringLiteral("guida.svg"), QString(),
                                 PictureButton::Style::Picture, imgLogo);
    imgGuida->setFixedSize(40, 40);
    // The guide button lives in the banner's own layout, pushed to its right edge by the stretch.
    auto* bannerRow = new QHBoxLayout(imgLogo);
    bannerRow->setContentsMargins(0, 8, 8, 8);
    bannerRow->addStretch();
    bannerRow->addWidget(imgGuida);
    column->addWidget(imgLogo);

    lblAnno = label(QStringLiteral("lblAnno"), sheet);
    // The second argument matches chkAnnoPrecedente, which starts checked further down.
    lblAnno->setText(charts::yearText(m_query.year, true));
    QFont bold(QStringLiteral("Verdana"), 11);
    bold.setBold(true);
    lblAnno->setFont(bold);
    lblAnno->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));
    auto* yearCaption = new QLabel(QStringLiteral("Anno:"), sheet);
    spnAnno = named(new QSpinBox(sheet), QStringLiteral("spnAnno"));
    spnAnno->setRange(1, 9999);
    spnAnno->setValue(m_query.year);
    // A year typed is read at Enter or on leaving the field, not at each digit.
    spnAnno->setKeyboardTracking(false);
    spnAnno->setFixedWidth(80);
    yearCaption->setBuddy(spnAnno);
    optMesi = named(new QRadioButton(QStringLiteral("Mesi"), sheet), QStringLiteral("optMesi"));
    optTrimestri = named(new QRadioButton(QStringLiteral("Trimestri"), sheet), QStringLiteral("optTrimestri"));
    optMesi->setChecked(true);
    auto* periods = new QButtonGroup(this);
    periods->addButton(optMesi);
    periods->addButton(optTrimestri);
    chkAnnoPrecedente =
        named(new QCheckBox(QStringLiteral("Mostra l'anno precedente"), sheet), QStringLiteral("chkAnnoPrecedente"));
    chkAnnoPrecedente->setChecked(true);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(lblAnno, 1);
    yearRow->addWidget(yearCaption);
    yearRow->addWidget(spnAnno);
    yearRow->addSpacing(16);
    yearRow->addWidget(optMesi);
    yearRow->addWidget(optTrimestri);
    yearRow->addSpacing(16);
    yearRow->addWidget(chkAnnoPrecedente);
    column->addLayout(yearRow);
    lblFiltri = label(QStringLiteral("lblFiltri"), sheet);
    lblFiltri->setText(charts::filtersText(m_query));
    column->addWidget(lblFiltri);

    grfAndamento = named(new YearChart(sheet), QStringLiteral("grfAndamento"));
    grfAndamento->setMinimumHeight(260);
    column->addWidget(grfAndamento, 1);
    // An empty year says so instead of drawing an axis of nothing.
    lblVuoto = label(QStringLiteral("lblVuoto"), sheet);
    lblVuoto->setAlignment(Qt::AlignCenter);
    lblVuoto->setFont(bold);
    lblVuoto->setStyleSheet(lblAnno->styleSheet());
    lblVuoto->setMinimumHeight(260);
    lblVuoto->hide();
    column->addWidget(lblVuoto, 1);

    // The starting shape only; showTable sets the row count and the header each time it fills the
    // table.
    tblMesi = named(new QTableWidget(13, 8, sheet), QStringLiteral("tblMesi"));
    tblMesi->setHorizontalHeaderLabels(charts::tableHeader(m_query.year, charts::Period::Month));
    tblMesi->verticalHeader()->hide();
    tblMesi->verticalHeader()->setDefaultSectionSize(kRowHeight);
    tblMesi->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblMesi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblMesi->setSelectionMode(QAbstractItemView::NoSelection);
    tblMesi->setFocusPolicy(Qt::NoFocus);
    // No scroll bars: fitTable makes the table tall enough for every row instead.
    tblMesi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblMesi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tblMesi->setShowGrid(false);
    tblMesi->setAlternatingRowColors(true);
    column->addWidget(tblMesi);

    btnEsci = button(QStringLiteral("btnEsci"), QStringLiteral("Esci"), sheet);
    btnPDF = button(QStringLiteral("btnPDF"), QStringLiteral("Crea PDF"), sheet);
    btnStampa = button(QStringLiteral("btnStampa"), QStringLiteral("Stampa"), sheet);
    auto* commands = new QHBoxLayout;
    commands->addWidget(btnEsci);
    commands->addStretch();
    commands->addWidget(btnPDF);
    commands->addWidget(btnStampa);
    column->addLayout(commands);

    // Nothing to print until the registers are read.
    btnPDF->setEnabled(false);
    btnStampa->setEnabled(false);
    // The previous year changes only the chart; showTable depends on the period alone.
    connect(chkAnnoPrecedente, &QCheckBox::toggled, this, [this] {
        if (m_filled)
            draw();
    });
    // The two radio buttons are exclusive, so optTrimestri toggles on every switch in either
    // direction and one connection covers both.
    connect(optTrimestri, &QRadioButton::toggled, this, [this] {
        if (m_filled) {
            draw();
            showTable();
        }
    });
    // After the click or the key that changed it has been handled: the spin box must not go on stepping while the
    // registers are read.
    connect(spnAnno, &QSpinBox::valueChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { runGuarded(m_ctx.platform, this, [this] { spnAnnoChanged(); }); });
    });
    onClick(btnStampa, this, m_ctx.platform, [this] { btnStampaClick(); });
    onClick(btnPDF, this, m_ctx.platform, [this] { btnPDFClick(); });
    onClick(imgGuida, this, m_ctx.platform, [this] { showHelp(m_ctx, this, QStringLiteral("andamento")); });
    connect(btnEsci, &QPushButton::clicked, this, &QDialog::reject);
}

// fitTable runs on every show because header and row sizes are only final once the window is laid
// out; m_started keeps the first reading to a single run even if the window is shown again.
void TfrmAndamento::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fitTable();
    if (!m_started) {
        // Once the window is on screen: a long reading shows its progress over it.
        m_started = true;
        QTimer::singleShot(0, this, [this] { runGuarded(m_ctx.platform, this, [this] { fill(); }); });
    }
}

// Works on a copy of the query with the new year, so a stopped or failed reading leaves m_query
// and m_figures as they were: with 2023 shown, stopping the reading of 2024 still leaves 2023 in
// both.
TfrmAndamento::Reading TfrmAndamento::read(int year) {
    charts::YearQuery query = m_query;
    query.year = year;
    charts::YearFigures figures;
    // The year's field takes no step while its year is read, and has the focus back after, if it had it.
    const bool focused = spnAnno->hasFocus();
    spnAnno->setEnabled(false);
    // The guard restores the field on every way out, including the early returns below and an
    // exception from the reading.
    const auto enable = qScopeGuard([this, focused] {
        spnAnno->setEnabled(true);
        if (focused)
            spnAnno->setFocus();
    });
    const bool finished =
        runLongWork(this, QStringLiteral("Lettura dei registri in corso..."), [&](const WorkProgress& progress) {
            figures = charts::runYearQuery(m_ctx.folder, query, progress);
        });
    // A cancel of the long work and a reading that reports itself stopped count the same.
    if (!finished || figures.stopped)
        return Reading::Stopped;
    // Half a register would draw a year that is not the year.
    if (figures.failed()) {
        m_ctx.platform.plain(this, figures.failureText());
        return Reading::Failed;
    }
    // The only place the shown year and figures change, and only after a complete reading;
    // m_filled and the print commands follow the first success.
    m_query = query;
    m_figures = std::move(figures);
    draw();
    showTable();
    m_filled = true;
    btnPDF->setEnabled(true);
    btnStampa->setEnabled(true);
    // Warnings come after the chart and table are up, so they report on a result already shown.
    const QStringList warnings = charts::unreadableWarnings(m_figures);
    if (!warnings.isEmpty())
        m_ctx.platform.warning(this, warnings.join(QStringLiteral("\r\n\r\n")));
    return Reading::Done;
}

// The first reading: with nothing shown yet, there is no earlier year to fall back on.
void TfrmAndamento::fill() {
    // The user would rather not wait, or the registers cannot be read: the window goes.
    if (read(m_query.year) != Reading::Done)
        reject();
}

void TfrmAndamento::spnAnnoChanged() {
    const int year = spnAnno->value();
    // Ignores a change before the first reading, and a value equal to the year already shown.
    if (!m_filled || year == m_figures.year)
        return;
    // Stopped or failed, the year shown stays, and its field says it.
    if (read(year) != Reading::Done) {
        const QSignalBlocker quiet(spnAnno);
        // Blocked so that putting the old year back does not start another reading.
        spnAnno->setValue(m_figures.year);
    }
}

charts::ChartOptions TfrmAndamento::options() const {
    return {optTrimestri->isChecked() ? charts::Period::Quarter : charts::Period::Month,
            chkAnnoPrecedente->isChecked()};
}

// The chart is handed the figures even when hidden, so it always holds the current year and
// options.
void TfrmAndamento::draw() {
    const charts::ChartOptions shown = options();
    lblAnno->setText(charts::yearText(m_figures.year, shown.previousYear));
    const bool empty = charts::nothingToDraw(m_figures, shown);
    lblVuoto->setText(empty ? charts::emptyText(m_query) : QString());
    lblVuoto->setVisible(empty);
    grfAndamento->setVisible(!empty);
    grfAndamento->draw(m_figures, shown);
}

void TfrmAndamento::showTable() {
    const charts::Period period = options().period;
    // The number of rows comes from tableRows for the chosen period, so switching between months
    // and quarters also resizes the table.
    const std::vector<QStringList> rows = charts::tableRows(m_figures, period);
    tblMesi->clearContents();
    tblMesi->setRowCount(int(rows.size()));
    tblMesi->setHorizontalHeaderLabels(charts::tableHeader(m_figures.year, period));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[std::size_t(r)].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[std::size_t(r)].at(c));
            item->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            // The last row is set apart in bold on the band colour.
            if (r + 1 == int(rows.size())) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
                item->setBackground(palette::kBand);
            }
            tblMesi->setItem(r, c, item);
        }
    fitTable();
}

void TfrmAndamento::fitTable() {
    // Every row whole, however tall the font makes them.
    tblMesi->setFixedHeight(tblMesi->horizontalHeader()->sizeHint().height() + tblMesi->verticalHeader()->length() +
                            2 * tblMesi->frameWidth());
}

// Built anew on each call from the stored figures, the current options and the platform's time, so
// the print and the PDF both show what the window shows.
report::PreparedReport TfrmAndamento::page() const {
    return yearChartReport(m_figures, m_query, options()).prepare(m_ctx.platform.now());
}

void TfrmAndamento::btnStampaClick() {
    m_ctx.platform.print(this, page());
}

void TfrmAndamento::btnPDFClick() {
    // Replaced without asking, as the cards' PDF; a failure reaches the default error report.
    const QString path = m_ctx.folder.file(yearChartPdfName(m_figures.year));
    report::writePdf(page(), path, yearChartPdfInfo(m_figures.year));
    if (m_ctx.platform.question(
            this, writtenFileText(QStringLiteral("L'esportazione del grafico in PDF è terminata con successo."), path,
                                  QStringLiteral("Si vuole aprire il file?"))))
        m_ctx.platform.shellOpen(QLatin1Char('"') + path + QLatin1Char('"'));
}

} // namespace tallivo
