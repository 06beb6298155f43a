#include "ui/charts/Andamento.h"

#include "core/charts/YearText.h"
#include "core/printing/YearChartReport.h"
#include "ui/base/Banner.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/LongWork.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/charts/YearChart.h"
#include "ui/help/Guida.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tallivo {
namespace {

constexpr int kRowHeight = 17;

QLabel* label(const QString& name, QWidget* parent) {
    auto* l = named(new QLabel(parent), name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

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
    background.setCoordinateMode(QGradient::ObjectMode);
    background.setColorAt(0, gradient);
    background.setColorAt(1, Qt::white);
    QPalette look = palette();
    look.setBrush(QPalette::Window, background);
    setPalette(look);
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
    auto* bannerRow = new QHBoxLayout(imgLogo);
    bannerRow->setContentsMargins(0, 8, 8, 8);
    bannerRow->addStretch();
    bannerRow->addWidget(imgGuida);
    column->addWidget(imgLogo);

    lblAnno = label(QStringLiteral("lblAnno"), sheet);
    lblAnno->setText(charts::yearText(m_query.year));
    QFont bold(QStringLiteral("Verdana"), 11);
    bold.setBold(true);
    lblAnno->setFont(bold);
    lblAnno->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));
    chkAnnoPrecedente =
        named(new QCheckBox(QStringLiteral("Mostra l'anno precedente"), sheet), QStringLiteral("chkAnnoPrecedente"));
    chkAnnoPrecedente->setChecked(true);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(lblAnno, 1);
    yearRow->addWidget(chkAnnoPrecedente);
    column->addLayout(yearRow);
    lblFiltri = label(QStringLiteral("lblFiltri"), sheet);
    lblFiltri->setText(charts::filtersText(m_query));
    column->addWidget(lblFiltri);

    grfAndamento = named(new YearChart(sheet), QStringLiteral("grfAndamento"));
    grfAndamento->setMinimumHeight(260);
    column->addWidget(grfAndamento, 1);

    tblMesi = named(new QTableWidget(13, 6, sheet), QStringLiteral("tblMesi"));
    tblMesi->setHorizontalHeaderLabels(charts::tableHeader(m_query.year));
    tblMesi->verticalHeader()->hide();
    tblMesi->verticalHeader()->setDefaultSectionSize(kRowHeight);
    tblMesi->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tblMesi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblMesi->setSelectionMode(QAbstractItemView::NoSelection);
    tblMesi->setFocusPolicy(Qt::NoFocus);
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
    connect(chkAnnoPrecedente, &QCheckBox::toggled, this, [this] {
        if (m_filled)
            draw();
    });
    onClick(btnStampa, this, m_ctx.platform, [this] { btnStampaClick(); });
    onClick(btnPDF, this, m_ctx.platform, [this] { btnPDFClick(); });
    onClick(imgGuida, this, m_ctx.platform, [this] { showHelp(m_ctx, this, QStringLiteral("andamento")); });
    connect(btnEsci, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAndamento::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The thirteen rows whole, however tall the font makes them.
    tblMesi->setFixedHeight(tblMesi->horizontalHeader()->sizeHint().height() + tblMesi->verticalHeader()->length() +
                            2 * tblMesi->frameWidth());
    if (!m_started) {
        // Once the window is on screen: a long reading shows its progress over it.
        m_started = true;
        QTimer::singleShot(0, this, [this] { runGuarded(m_ctx.platform, this, [this] { fill(); }); });
    }
}

void TfrmAndamento::fill() {
    charts::YearFigures figures;
    const bool finished =
        runLongWork(this, QStringLiteral("Lettura dei registri in corso..."), [&](const WorkProgress& progress) {
            figures = charts::runYearQuery(m_ctx.folder, m_query, progress);
        });
    // The user would rather not wait: the window goes.
    if (!finished || figures.stopped) {
        reject();
        return;
    }
    // Half a register would draw a year that is not the year.
    if (figures.failed()) {
        m_ctx.platform.plain(this, figures.failureText());
        reject();
        return;
    }
    m_figures = std::move(figures);
    draw();
    showTable();
    m_filled = true;
    btnPDF->setEnabled(true);
    btnStampa->setEnabled(true);
    const QStringList warnings = charts::unreadableWarnings(m_figures);
    if (!warnings.isEmpty())
        m_ctx.platform.warning(this, warnings.join(QStringLiteral("\r\n\r\n")));
}

void TfrmAndamento::draw() {
    grfAndamento->draw(m_figures, chkAnnoPrecedente->isChecked());
}

void TfrmAndamento::showTable() {
    const std::vector<QStringList> rows = charts::tableRows(m_figures);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[std::size_t(r)].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[std::size_t(r)].at(c));
            item->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            if (r == 12) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
                item->setBackground(palette::kBand);
            }
            tblMesi->setItem(r, c, item);
        }
}

report::PreparedReport TfrmAndamento::page() const {
    return yearChartReport(m_figures, m_query, chkAnnoPrecedente->isChecked()).prepare(m_ctx.platform.now());
}

void TfrmAndamento::btnStampaClick() {
    m_ctx.platform.print(this, page());
}

void TfrmAndamento::btnPDFClick() {
    // Replaced without asking, as the cards' PDF; a failure reaches the default error report.
    const QString path = m_ctx.folder.file(yearChartPdfName(m_figures.year));
    report::writePdf(page(), path, yearChartPdfInfo(m_figures.year));
    if (m_ctx.platform.question(this, QStringLiteral("L'esportazione del grafico in PDF è terminata con successo."
                                                     "\r\n\r\nSi vuole aprire il file?")))
        m_ctx.platform.shellOpen(QLatin1Char('"') + path + QLatin1Char('"'));
}

} // namespace tallivo
