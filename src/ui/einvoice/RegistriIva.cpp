/*
 * Shows the VAT sales and purchase registers and the settlement of one period in three tabs, and
 * prints them or writes them as PDF. The constructor takes the settlement periodicity from the
 * business settings and presets the period just ended. The first show and Mostra call refresh,
 * which reads both registers and the settlement in a long task. It hands them to showPeriod, which
 * keeps them for printing and fills the grids, the notes and the payment line. Register grids read
 * each line from the index only when drawn; the settlement grid holds ready texts. Print and PDF
 * need a period already read, and before that they run refresh instead.
 */
#include "ui/einvoice/RegistriIva.h"

#include "core/archive/ArchiveError.h"
#include "core/issuing/Business.h"
#include "core/printing/VatPrint.h"
#include "core/vat/VatIndex.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/LongWork.h"
#include "ui/base/PrintBeside.h"
#include "ui/base/RowsModel.h"
#include "ui/einvoice/FormParts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace tallivo {
namespace {

constexpr int kWidth = 1040, kHeight = 680;

// "1.234,56", "-12,00": an amount, which stands to the right.
bool isAmount(const QString& text) {
    // The comma must sit exactly three characters from the end, with a digit just before it;
    // elsewhere only digits and dots are allowed, and a minus only as first character. "1.234,56"
    // passes, "12,5" fails on the comma's place, and "-,50" fails because a minus, not a digit,
    // precedes the comma. The places of the dots are not checked.
    const qsizetype comma = text.size() - 3;
    if (comma < 1 || text[comma] != u',')
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (i != comma && !text[i].isDigit() && text[i] != u'.' && !(i == 0 && text[i] == u'-'))
            return false;
    return text[comma - 1].isDigit();
}

QVariant alignmentOf(const QString& text, int role) {
    // Any other role, or any text that is not an amount, gets an empty value, and the view falls
    // back to its default.
    if (role != Qt::TextAlignmentRole || !isAmount(text))
        return {};
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
}

// The settlement as the window shows it.
class VatRowsModel : public RowsModel<QStringList> {
public:
    // Starts with no heading and no rows; fill() sets both.
    explicit VatRowsModel(QObject* parent) : RowsModel({}, parent) {}
    QStringList rowTexts(int row) const override { return rows()[std::size_t(row)]; }

protected:
    // Alignment is decided by the cell's text alone, so amount columns line up right in every row.
    QVariant styleOf(const QStringList& row, int column, int role) const override {
        return alignmentOf(row.value(column), role);
    }
};

// A register as the window shows it: each line read again from the index when the view draws it, so that a year of
// a hundred thousand invoices shows as soon as it is counted; the rows drawn last are kept.
class RegisterModel : public QAbstractTableModel {
public:
    explicit RegisterModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Resets the whole model at once. It copies the register, rebuilds the heading and opens a
    // fresh reader on its index, or none when the register has no index. It drops every kept row
    // so that texts of the previous period never show for the new one.
    void setRegister(const vat::VatRegister& r) {
        beginResetModel();
        m_register = r;
        m_heading = vat::registerColumns(r);
        m_reader = r.index ? std::make_unique<vat::IndexReader>(r.index) : nullptr;
        m_kept.clear();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The row count comes from the register's line list, not from reading lines, so it is
        // known before any line is read.
        return parent.isValid() ? 0 : int(m_register.lines.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_heading.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Display and tooltip show the same text; any other role reaches alignmentOf, which reads
        // the row too, but from the kept copy after the first time.
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return texts(index.row()).value(index.column());
        return alignmentOf(texts(index.row()).value(index.column()), role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_heading.value(section);
        return {};
    }

private:
    // Rows are read once and kept. When 4096 are kept, the whole store is emptied at once rather
    // than one row evicted, so rows scrolled back to are read again. The reference returned points
    // into m_kept, so callers use it at once.
    const QStringList& texts(int row) const {
        if (const auto kept = m_kept.constFind(row); kept != m_kept.cend())
            return *kept;
        if (m_kept.size() >= kKept)
            m_kept.clear();
        QStringList texts;
        try {
            if (const std::optional<vat::RegisterLine> line =
                    vat::registerLine(m_register, *m_reader, m_register.lines[std::size_t(row)]))
                texts = vat::registerRow(m_register, *line);
        } catch (const ArchiveError&) {
            // The index no longer reads (a disk failing): the line says so, the others read on.
        }
        // A line that cannot be read, or that yields no texts, becomes a two-cell row: its
        // progressive number and a note to show the period again.
        if (texts.isEmpty())
            texts = QStringList{QString::number(m_register.lines[std::size_t(row)].progressive),
                                QStringLiteral("(riga illeggibile: mostrare di nuovo il periodo)")};
        // insert returns an iterator to the stored copy, and that copy is what the reference
        // points to.
        return *m_kept.insert(row, texts);
    }

    static constexpr qsizetype kKept = 4096;
    vat::VatRegister m_register;
    QStringList m_heading;
    std::unique_ptr<vat::IndexReader> m_reader;
    // Mutable, because rows are read and kept from the const data() the view calls.
    mutable QHash<int, QStringList> m_kept;
};

// `lines` picks the model: true for a register, false for plain settlement rows. The fill()
// overloads cast the model back according to this choice. Grids are read-only, select whole rows,
// show no row header and use 22-pixel rows.
QTableView* table(const QString& name, bool lines) {
    auto* t = named(new QTableView, name);
    if (lines)
        t->setModel(new RegisterModel(t));
    else
        t->setModel(new VatRowsModel(t));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(22);
    return t;
}

QPlainTextEdit* notes(const QString& name) {
    auto* text = named(new QPlainTextEdit, name);
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setMaximumHeight(150);
    return text;
}

// Puts a grid over its notes on one tab page, both kWidth - 52 = 988 pixels wide.
QWidget* page(QTableView* grid, QPlainTextEdit* below) {
    auto* w = new QWidget;
    grid->setParent(w);
    below->setParent(w);
    grid->setGeometry(4, 4, kWidth - 52, 330);
    below->setGeometry(4, 340, kWidth - 52, 130);
    return w;
}

// The cast holds only for grids made with lines false.
void fill(QTableView* grid, vat::VatTable t) {
    static_cast<VatRowsModel*>(grid->model())->setTable(std::move(t.heading), std::move(t.rows));
    grid->resizeColumnsToContents();
}

void fill(QTableView* grid, const vat::VatRegister& r) {
    // The cast holds only for grids made with lines true.
    static_cast<RegisterModel*>(grid->model())->setRegister(r);
    grid->resizeColumnsToContents(); // measured on the first thousand rows, read there and then
}

} // namespace

TfrmRegistriIva::TfrmRegistriIva(AppContext& ctx, QWidget* owner)
    : FixedDialog(owner, QStringLiteral("TfrmRegistriIva"), QStringLiteral(" Registri IVA e liquidazione"),
                  {kWidth, kHeight}),
      m_ctx(ctx) {
    QWidget* sheet = formSheet(this, QStringLiteral("Registri IVA e liquidazione"), kWidth, kHeight);
    caption(sheet, QStringLiteral("Liquidazione:"), {16, 68, 90, 20});
    cboPeriodicita = comboBox(sheet, QStringLiteral("cboPeriodicita"), {108, 64, 130, 26});
    cboPeriodicita->addItems({QStringLiteral("Mensile"), QStringLiteral("Trimestrale")});
    caption(sheet, QStringLiteral("Periodo:"), {256, 68, 60, 20});
    cboPeriodo = comboBox(sheet, QStringLiteral("cboPeriodo"), {318, 64, 150, 26});
    caption(sheet, QStringLiteral("Anno:"), {486, 68, 40, 20});
    // Four digits at most, digits only; refresh still checks that the year lies between 2000 and
    // 2999.
    txtAnno = lineEdit(sheet, QStringLiteral("txtAnno"), {528, 64, 70, 26}, 4, InputRule::Digits);
    btnMostra = pushButton(sheet, QStringLiteral("btnMostra"), QStringLiteral("Mostra"), {614, 62, 110, 30});
    btnRicostruisci = pushButton(sheet, QStringLiteral("btnRicostruisci"), QStringLiteral("Ricostruisci indice IVA"),
                                 {kWidth - 216, 62, 200, 30});

    tabRegistri = named(new QTabWidget(sheet), QStringLiteral("tabRegistri"));
    tabRegistri->setGeometry(16, 104, kWidth - 32, 510);
    grdVendite = table(QStringLiteral("grdVendite"), true);
    txtTotaliVendite = notes(QStringLiteral("txtTotaliVendite"));
    grdAcquisti = table(QStringLiteral("grdAcquisti"), true);
    txtTotaliAcquisti = notes(QStringLiteral("txtTotaliAcquisti"));
    grdLiquidazione = table(QStringLiteral("grdLiquidazione"), false);
    txtNoteLiquidazione = notes(QStringLiteral("txtNoteLiquidazione"));
    tabRegistri->addTab(page(grdVendite, txtTotaliVendite), QStringLiteral("Registro IVA vendite"));
    tabRegistri->addTab(page(grdAcquisti, txtTotaliAcquisti), QStringLiteral("Registro IVA acquisti"));
    tabRegistri->addTab(page(grdLiquidazione, txtNoteLiquidazione), QStringLiteral("Liquidazione"));

    lblVersamento = shownValue(sheet, QStringLiteral("lblVersamento"), {16, 628, 560, 40});
    lblVersamento->setWordWrap(true);
    btnStampa = pushButton(sheet, QStringLiteral("btnStampa"), QStringLiteral("Stampa"), {kWidth - 384, 632, 110, 32});
    btnPDF = pushButton(sheet, QStringLiteral("btnPDF"), QStringLiteral("Crea PDF"), {kWidth - 264, 632, 110, 32});
    btnChiudi = pushButton(sheet, QStringLiteral("btnChiudi"), QStringLiteral("Chiudi"), {kWidth - 144, 632, 128, 32});

    // The period the business settles by, and the one just ended: the settlement falls due after it.
    bool quarterly = false;
    try {
        if (const std::optional<einvoice::Business> b = einvoice::readBusiness(m_ctx.folder))
            quarterly = b->settlement == einvoice::kQuarterly;
    } catch (const ArchiveError&) {
        // Azienda.ini unreadable: monthly, as an empty setting.
    }
    // Combo position 1 is Trimestrale, the index that fillPeriods and period() test for.
    cboPeriodicita->setCurrentIndex(quarterly ? 1 : 0);
    // Periods are filled before the position is set, since the combo is empty until then.
    fillPeriods();
    // Goes back one period from today: on 10 April, quarterly gives 10 January and monthly 10
    // March. SettlementPeriod::of then gives the period holding that date, and its 1-based index
    // becomes the combo position.
    const QDate before = m_ctx.platform.today().addMonths(quarterly ? -3 : -1);
    const vat::SettlementPeriod last = vat::SettlementPeriod::of(before, quarterly);
    cboPeriodo->setCurrentIndex(last.index - 1);
    txtAnno->setText(QString::number(last.year));

    // A change of periodicity refills the periods, keeping the position as close as the new list
    // allows.
    connect(cboPeriodicita, &QComboBox::currentIndexChanged, this, [this] { fillPeriods(); });
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
    onClick(btnMostra, this, m_ctx.platform, [this] { refresh(); });
    onClick(btnRicostruisci, this, m_ctx.platform, [this] { btnRicostruisciClick(); });
    onClick(btnStampa, this, m_ctx.platform, [this] { btnStampaClick(); });
    onClick(btnPDF, this, m_ctx.platform, [this] { btnPDFClick(); });
}

void TfrmRegistriIva::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    // std::exchange returns the old flag, so only the first show reads the period; later shows
    // leave it as it is.
    if (!std::exchange(m_shown, true))
        runGuarded(m_ctx.platform, this, [this] { refresh(); });
}

void TfrmRegistriIva::fillPeriods() {
    // The old position carries over: month m becomes quarter min(m/3, 3), so August (7) gives the
    // third quarter (2). Quarter q becomes its first month, q*3, so the third quarter (2) gives
    // July (6). An empty combo (-1) starts at the first item.
    const int was = cboPeriodo->currentIndex();
    cboPeriodo->clear();
    const bool quarterly = cboPeriodicita->currentIndex() == 1;
    for (int i = 1; i <= (quarterly ? 4 : 12); ++i)
        cboPeriodo->addItem(vat::SettlementPeriod{2000, i, quarterly}.text().section(u' ', 0, -2));
    cboPeriodo->setCurrentIndex(was < 0 ? 0 : quarterly ? std::min(was / 3, 3) : was * 3);
}

vat::SettlementPeriod TfrmRegistriIva::period() const {
    // A year that is not a number gives 0, which refresh then refuses.
    return {txtAnno->text().trimmed().toInt(), cboPeriodo->currentIndex() + 1, cboPeriodicita->currentIndex() == 1};
}

void TfrmRegistriIva::refresh() {
    const vat::SettlementPeriod p = period();
    // Warns and puts the focus on the year, leaving whatever was shown before.
    if (p.year < 2000 || p.year > 2999) {
        m_ctx.platform.warning(this, QStringLiteral("Attenzione: indicare l'anno con 4 cifre."));
        txtAnno->setFocus();
        return;
    }
    std::optional<vat::VatRegister> sales, purchases;
    std::optional<vat::Settlement> settlement;
    // When runLongWork returns false, the window keeps what it showed and the kept data stays as
    // it was.
    if (!runLongWork(this, QStringLiteral("Lettura dei registri IVA in corso..."), [&](const WorkProgress&) {
            sales = vat::readRegister(m_ctx.folder, vat::VatSide::Sales, p.from(), p.to());
            purchases = vat::readRegister(m_ctx.folder, vat::VatSide::Purchases, p.from(), p.to());
            settlement = vat::readSettlement(m_ctx.folder, p);
        }))
        return;
    showPeriod(*sales, *purchases, *settlement);
}

void TfrmRegistriIva::showPeriod(const vat::VatRegister& sales, const vat::VatRegister& purchases,
                                 const vat::Settlement& settlement) {
    // Kept for the print and PDF commands, which build their report from these copies and not from
    // the grids.
    m_sales = sales;
    m_purchases = purchases;
    m_settlement = settlement;
    fill(grdVendite, sales);
    fill(grdAcquisti, purchases);
    fill(grdLiquidazione, vat::settlementTable(settlement));
    QStringList salesNotes = vat::tableLines(vat::totalsTable(sales));
    if (!sales.warnings.isEmpty())
        salesNotes << QString() << sales.warnings;
    txtTotaliVendite->setPlainText(salesNotes.join(QLatin1Char('\n')));
    QStringList purchaseNotes = vat::tableLines(vat::totalsTable(purchases));
    // Reverse-charge purchase invoices still to be integrated get their own table below the
    // totals.
    if (!purchases.toIntegrate.empty())
        purchaseNotes << QString() << QStringLiteral("Fatture in inversione contabile da integrare")
                      << vat::tableLines(vat::integrationTable(purchases));
    if (!purchases.warnings.isEmpty())
        purchaseNotes << QString() << purchases.warnings;
    txtTotaliAcquisti->setPlainText(purchaseNotes.join(QLatin1Char('\n')));
    QStringList settlementNotes = settlement.warnings;
    if (const vat::VatTable uncounted = vat::uncountedTable(settlement); !uncounted.rows.empty())
        settlementNotes << QString() << QStringLiteral("Vendite la cui IVA non è conteggiata nel periodo")
                        << vat::tableLines(uncounted);
    txtNoteLiquidazione->setPlainText(settlementNotes.join(QLatin1Char('\n')));
    const QString what = vat::settlementHeading(settlement);
    // The payment line takes the first case that holds: annual settlement, an amount to pay, a
    // debt carried to the next period, and otherwise a credit. The credit is printed as -vp14, so
    // a negative vp14 reads as a positive credit.
    if (settlement.annual)
        lblVersamento->setText(QStringLiteral("%1: si versa con la dichiarazione annuale IVA.").arg(what));
    else if (settlement.toPay > 0)
        lblVersamento->setText(QStringLiteral("%1: da versare %2 €, codice tributo %3.")
                                   .arg(what, vat::centsText(settlement.toPay), settlement.tributeCode));
    else if (settlement.carried)
        lblVersamento->setText(QStringLiteral("%1: debito di %2 € non versato, riportato al periodo successivo.")
                                   .arg(what, vat::centsText(settlement.vp14)));
    else
        lblVersamento->setText(
            QStringLiteral("%1: nessun versamento, credito di %2 €.").arg(what, vat::centsText(-settlement.vp14)));
}

void TfrmRegistriIva::btnRicostruisciClick() {
    if (!m_ctx.platform.question(this, QStringLiteral("Si vuole ricostruire l'indice IVA leggendo tutte le fatture "
                                                      "elettroniche emesse e importate?")))
        return;
    vat::RebuildOutcome outcome;
    if (!runLongWork(
            this, QStringLiteral("Ricostruzione dell'indice IVA in corso..."),
            [&](const WorkProgress& going) {
                // The progress callback's result is ignored, and Stopping::NotOffered keeps the
                // rebuild from being stopped halfway.
                outcome = vat::rebuildVatIndex(m_ctx.folder, [&](int done, int total) { (void)going(done, total); });
            },
            Stopping::NotOffered))
        return;
    QString text = QStringLiteral("Indice IVA ricostruito: %1 fatture.").arg(outcome.invoices);
    // At most the first 20 unreadable files are listed.
    if (!outcome.unreadable.isEmpty())
        text += QStringLiteral("\r\n\r\nTralasciati perché illeggibili:\r\n") +
                outcome.unreadable.mid(0, 20).join(QStringLiteral("\r\n"));
    m_ctx.platform.plain(this, text);
    // The current period is read again, so the tabs show the rebuilt index.
    refresh();
}

report::Report TfrmRegistriIva::shownReport() const {
    // Tab 0 prints sales, tab 1 purchases, any other tab the settlement. It dereferences the kept
    // optionals, so it needs showPeriod to have run first; both callers check m_settlement for
    // this.
    switch (tabRegistri->currentIndex()) {
    case 0:
        return vat::registerReport(*m_sales);
    case 1:
        return vat::registerReport(*m_purchases);
    default:
        return vat::settlementReport(*m_settlement);
    }
}

QString TfrmRegistriIva::shownPdfName() const {
    // The code comes from the period fields as they stand now, which can differ from the period
    // shown if they were changed without Mostra.
    const QString code = period().code();
    switch (tabRegistri->currentIndex()) {
    case 0:
        return QStringLiteral("RegistroIVAVendite_%1.pdf").arg(code);
    case 1:
        return QStringLiteral("RegistroIVAAcquisti_%1.pdf").arg(code);
    default:
        return QStringLiteral("LiquidazioneIVA_%1.pdf").arg(code);
    }
}

void TfrmRegistriIva::btnStampaClick() {
    // Before any period has been read, the command reads the period instead of printing.
    if (!m_settlement)
        return refresh();
    // One timestamp is taken before the report is prepared beside the window.
    const QDateTime now = m_ctx.platform.now();
    const std::optional<report::PreparedReport> pages = prepareBeside(this, [&] { return shownReport().prepare(now); });
    if (pages)
        m_ctx.platform.print(this, *pages);
}

void TfrmRegistriIva::btnPDFClick() {
    if (!m_settlement)
        return refresh();
    const QString path = m_ctx.folder.file(shownPdfName());
    const QDateTime now = m_ctx.platform.now();
    const std::optional<report::PreparedReport> pages = prepareBeside(this, [&] { return shownReport().prepare(now); });
    if (!pages)
        return;
    const QString title = tabRegistri->tabText(tabRegistri->currentIndex());
    report::writePdf(*pages, path, {title, title, QStringLiteral("Tallivo"), QStringLiteral("Tallivo")});
    if (m_ctx.platform.question(this, QStringLiteral("Il file %1 è stato creato.\r\n\r\nSi vuole aprirlo?").arg(path)))
        m_ctx.platform.shellOpen(QLatin1Char('"') + path + QLatin1Char('"'));
}

} // namespace tallivo
