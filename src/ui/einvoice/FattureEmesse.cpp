/*
 * Lists the issued e-invoices in a dialog over the receipts card and acts on the selected one.
 * IssuedModel turns each IssuedRow into the seven column texts and marks rejected or refused ones.
 * The window fills the model through refresh, which reads the register under runLongWork. It runs
 * first right after the first show, then whenever the state filter changes or a date field is
 * left. The buttons act on the one selected row. "Correggi e reinvia" shows the entry as "Apri
 * scheda" does, and also sets m_resend so that fattureEmesse opens reinviaFattura once the window
 * is gone.
 */
#include "ui/einvoice/FattureEmesse.h"

#include "core/archive/RecordActions.h"
#include "core/attachments/Attachments.h"
#include "core/base/DateText.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/LongWork.h"
#include "ui/cards/SectionedCard.h"
#include "ui/einvoice/EmettiFattura.h"
#include "ui/einvoice/FatturaView.h"
#include "ui/einvoice/FormParts.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTableView>

namespace tallivo {
namespace {

using einvoice::InvoiceState;
using einvoice::IssuedRow;

} // namespace

IssuedModel::IssuedModel(QObject* parent)
    : RowsModel({QStringLiteral("Numero"), QStringLiteral("Data"), QStringLiteral("Cliente"), QStringLiteral("Totale"),
                 QStringLiteral("File"), QStringLiteral("Stato"), QStringLiteral("Errori")},
                parent) {}

QStringList IssuedModel::rowTexts(int row) const {
    const IssuedRow& r = rows()[std::size_t(row)];
    const einvoice::IssuedInvoice& i = r.invoice;
    // Only the errors of the last history entry are shown; an invoice with no history shows none.
    QString errors = i.history.empty() ? QString() : i.history.back().errors.join(QStringLiteral("; "));
    // A rejection too old to resend gets a prefix, placed before the exchange system's errors,
    // saying it must be issued as a new document.
    if (r.tooLateToResend)
        errors =
            QStringLiteral("Scartata da oltre %1 giorni: va emessa come nuovo documento. ").arg(einvoice::kResendDays) +
            errors;
    // The total is shown with a comma for a decimal point: every dot in the text becomes a comma,
    // so "1234.50" reads "1234,50".
    return {i.number, dateText(i.date),
            i.client, QString(r.total).replace(QLatin1Char('.'), QLatin1Char(',')),
            i.file,   einvoice::stateText(i.state()),
            errors};
}

QVariant IssuedModel::styleOf(const IssuedRow& row, int column, int role) const {
    const InvoiceState state = row.invoice.state();
    // What needs the user stands out: a rejection to correct, a refusal to deal with.
    const bool attention = state == InvoiceState::Rejected || state == InvoiceState::Refused;
    // Rejected and refused rows get dark red bold text in every column.
    if (role == Qt::ForegroundRole && attention)
        return QColor(0xB0, 0x1E, 0x1E);
    if (role == Qt::FontRole && attention) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    // Column 3 is Totale, aligned right like a number.
    if (role == Qt::TextAlignmentRole && column == 3)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Any other role returns an empty variant, leaving the table's default.
    return {};
}

TfrmFattureEmesse::TfrmFattureEmesse(AppContext& ctx, SectionedCard& card)
    : FixedDialog(&card, QStringLiteral("TfrmFattureEmesse"), QStringLiteral(" Fatture emesse"), {1000, 600}),
      m_ctx(ctx), m_card(card), m_model(new IssuedModel(this)) {
    QWidget* sheet = formSheet(this, QStringLiteral("Fatture elettroniche emesse"), 1000, 600);
    caption(sheet, QStringLiteral("Stato:"), {16, 68, 50, 20});
    cboStato = comboBox(sheet, QStringLiteral("cboStato"), {66, 64, 330, 26});
    // The first item's data is -1, which refresh reads as no filter on state; the others carry the
    // state's integer value.
    cboStato->addItem(QStringLiteral("Tutti gli stati"), -1);
    // One item for each enum value from ToSend to Replaced inclusive, in their numeric order.
    for (int s = int(InvoiceState::ToSend); s <= int(InvoiceState::Replaced); ++s)
        cboStato->addItem(einvoice::stateText(InvoiceState(s)), s);
    caption(sheet, QStringLiteral("Dal:"), {416, 68, 30, 20});
    txtDal = dateEdit(sheet, QStringLiteral("txtDal"), {448, 64, 100, 26});
    caption(sheet, QStringLiteral("al:"), {560, 68, 24, 20});
    txtAl = dateEdit(sheet, QStringLiteral("txtAl"), {586, 64, 100, 26});
    lblRiepilogo = shownValue(sheet, QStringLiteral("lblRiepilogo"), {700, 68, 284, 20});

    // Widths for the first six columns; the seventh, Errori, stretches over the room left.
    grdEmesse = rowsTable(sheet, QStringLiteral("grdEmesse"), m_model, {8, 100, 976, 430},
                          {{0, 110}, {1, 90}, {2, 180}, {3, 80}, {4, 190}, {5, 130}});

    btnChiudi = pushButton(sheet, QStringLiteral("btnChiudi"), QStringLiteral("Chiudi"), {16, 544, 130, 32});
    btnCartella =
        pushButton(sheet, QStringLiteral("btnCartella"), QStringLiteral("Apri cartella"), {330, 544, 150, 32});
    btnVisualizza =
        pushButton(sheet, QStringLiteral("btnVisualizza"), QStringLiteral("Visualizza"), {490, 544, 150, 32});
    btnReinvia =
        pushButton(sheet, QStringLiteral("btnReinvia"), QStringLiteral("Correggi e reinvia"), {650, 544, 170, 32});
    btnApri = pushButton(sheet, QStringLiteral("btnApri"), QStringLiteral("Apri scheda"), {830, 544, 150, 32});
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
    onClick(btnApri, this, m_ctx.platform, [this] { btnApriClick(); });
    onClick(btnVisualizza, this, m_ctx.platform, [this] { btnVisualizzaClick(); });
    onClick(btnReinvia, this, m_ctx.platform, [this] { btnReinviaClick(); });
    onClick(btnCartella, this, m_ctx.platform,
            [this] { m_ctx.platform.shellOpen(attachments::filePath(m_ctx.folder, QString())); });
    // A double click does what "Apri scheda" does, wrapped in runGuarded like the other handlers
    // here.
    connect(grdEmesse, &QTableView::doubleClicked, this,
            [this] { runGuarded(m_ctx.platform, this, [this] { btnApriClick(); }); });
    connect(grdEmesse->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmFattureEmesse::selectionChanged);
    connect(cboStato, &QComboBox::currentIndexChanged, this,
            [this] { runGuarded(m_ctx.platform, this, [this] { refresh(); }); });
    for (QLineEdit* day : {txtDal, txtAl})
        connect(day, &QLineEdit::editingFinished, this,
                [this] { runGuarded(m_ctx.platform, this, [this] { refresh(); }); });
    // Called before any row exists, so the three buttons that need a selection start disabled.
    selectionChanged();
}

void TfrmFattureEmesse::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    // std::exchange returns the old value, so only the first show goes on to read; later shows
    // keep the rows already read.
    if (std::exchange(m_shown, true))
        return;
    // Once the window is on screen: the reading shows its bar over it.
    QMetaObject::invokeMethod(
        this, [this] { runGuarded(m_ctx.platform, this, [this] { refresh(); }); }, Qt::QueuedConnection);
}

void TfrmFattureEmesse::refresh() {
    einvoice::IssuedFilter filter;
    // "Tutti gli stati" carries -1, which leaves filter.state unset.
    if (const int state = cboStato->currentData().toInt(); state >= 0)
        filter.state = InvoiceState(state);
    // Fills one bound of the period. An empty field leaves the bound null, meaning no bound. Text
    // that does not parse is warned about and stops the refresh, keeping the rows already shown.
    const auto day = [&](QLineEdit* field, QDate& bound) {
        const QString text = field->text().trimmed();
        bound = text.isEmpty() ? QDate() : parseDateText(text);
        if (!text.isEmpty() && !bound.isValid()) {
            m_ctx.platform.warning(this,
                                   QStringLiteral("Attenzione: la data \"%1\" non è valida (gg/mm/aaaa).").arg(text));
            return false;
        }
        return true;
    };
    // Short-circuit evaluation: a bad "Dal" is warned about alone, and "Al" is not looked at.
    if (!day(txtDal, filter.from) || !day(txtAl, filter.to))
        return;
    std::vector<IssuedRow> rows;
    const QDate today = m_ctx.platform.today();
    // When runLongWork returns false, the table and the summary are left as they were.
    if (!runLongWork(this, QStringLiteral("Lettura delle fatture emesse in corso..."),
                     [&](const WorkProgress&) { rows = einvoice::issuedRows(m_ctx.folder, filter, today); }))
        return;
    // Counts the rejected rows among those read: 12 rows with 2 rejected read "12 fatture, 2
    // scartate"; with none, only "12 fatture".
    const auto rejected = std::count_if(rows.begin(), rows.end(),
                                        [](const IssuedRow& r) { return r.invoice.state() == InvoiceState::Rejected; });
    lblRiepilogo->setText(rejected > 0 ? QStringLiteral("%1 fatture, %2 scartate").arg(rows.size()).arg(rejected)
                                       : QStringLiteral("%1 fatture").arg(rows.size()));
    m_model->setRows(std::move(rows));
    // Replacing the rows may drop the selection, so the buttons are set again.
    selectionChanged();
}

const IssuedRow* TfrmFattureEmesse::selected() const {
    const QModelIndexList rows = grdEmesse->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    // The table allows a single selected row. The pointer points into the model's rows and holds
    // only until the next setRows.
    return &m_model->rows()[std::size_t(rows.front().row())];
}

void TfrmFattureEmesse::selectionChanged() {
    const IssuedRow* row = selected();
    btnApri->setEnabled(row != nullptr);
    btnVisualizza->setEnabled(row != nullptr);
    // Only a rejected invoice can be corrected and sent again.
    btnReinvia->setEnabled(row && row->invoice.state() == InvoiceState::Rejected);
}

void TfrmFattureEmesse::btnApriClick() {
    const IssuedRow* row = selected();
    if (!row)
        return;
    const qint64 entry = row->invoice.entry;
    // Reads the entry from the receipts archive by the invoice's entry number, shows it on the
    // card, then closes the window.
    m_card.showRecord(readRecord(m_ctx.folder, ArchiveKind::Incassi, entry), entry);
    accept();
}

void TfrmFattureEmesse::btnVisualizzaClick() {
    if (const IssuedRow* row = selected())
        showInvoice(m_ctx, this, attachments::filePath(m_ctx.folder, row->invoice.file));
}

void TfrmFattureEmesse::btnReinviaClick() {
    const IssuedRow* row = selected();
    if (!row || row->invoice.state() != InvoiceState::Rejected)
        return;
    // Set before btnApriClick shows the entry and closes the window, so fattureEmesse finds it
    // after runModal returns, with the card already on that entry.
    m_resend = true;
    btnApriClick();
}

void fattureEmesse(AppContext& ctx, SectionedCard& card) {
    TfrmFattureEmesse window(ctx, card);
    ctx.platform.runModal(window);
    // The resend starts only after the list window is closed, on the entry the card now shows.
    if (window.resendAsked())
        reinviaFattura(ctx, card);
}

} // namespace tallivo
