/*
 * Imports received e-invoice files and exchange-system messages, and accepts them by drag and
 * drop. importInvoices sorts the paths into invoices and messages and applies the messages at
 * once. It then makes sure the business's identity exists and runs TfrmImportaFatture on the
 * invoices. That window starts an ImportRun on a worker thread at its first show. The worker posts
 * rows, progress and the final summary back through queued calls, so the model and the controls
 * are changed on the window's thread. Stopping and the destructor both go through m_run->stop.
 */
#include "ui/einvoice/ImportaFatture.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "core/attachments/Attachments.h"
#include "core/incoming/ExchangeMessages.h"
#include "ui/base/Banner.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/Windows.h"
#include "ui/base/WorkspaceWindow.h"
#include "ui/cards/SectionedCard.h"
#include "ui/einvoice/Azienda.h"
#include "ui/einvoice/FatturaView.h"
#include "ui/einvoice/FormParts.h"

#include <QCoreApplication>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

namespace tallivo {
namespace {

using einvoice::InvoiceOutcome;

// The red used for refused files, both in the table's text and in the detail line.
const QColor kRefused(0xB0, 0x1E, 0x1E);

// Refused breaks out of the switch to the return after it, which also covers any kind the switch
// does not name.
QString outcomeWords(const InvoiceOutcome& o) {
    switch (o.kind) {
    case InvoiceOutcome::Kind::Registered:
        return QStringLiteral("Registrata");
    case InvoiceOutcome::Kind::AlreadyPresent:
        return QStringLiteral("Già presente");
    case InvoiceOutcome::Kind::Refused:
        break;
    }
    return QStringLiteral("Rifiutata");
}

// The card window's object name for a register: the receipts card for Incassi, the payments card
// for any other kind.
const char* cardWindowOf(ArchiveKind registerKind) {
    return registerKind == ArchiveKind::Incassi ? "TfrmRegistro" : "TfrmRegPagamenti";
}

// Lets local paths dropped on a widget be imported. It is the widget's QObject child, so it is
// deleted with it.
class DropFilter : public QObject {
public:
    DropFilter(AppContext& ctx, QWidget* target) : QObject(target), m_ctx(ctx), m_target(target) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // A drag is accepted only when it carries at least one local path. Otherwise the event
        // passes on to the widget, and a drag of text or remote links is not taken.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            if (localPaths(drag->mimeData()).isEmpty())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList paths = localPaths(drop->mimeData());
            if (paths.isEmpty())
                return false;
            drop->acceptProposedAction();
            // After the drop returns: the program the files were dragged from waits for it, and the import window
            // stays open for as long as the user reads it.
            QMetaObject::invokeMethod(
                m_target,
                [ctx = &m_ctx, target = m_target, paths] {
                    runGuarded(ctx->platform, target, [&] { importInvoices(*ctx, target, paths); });
                },
                Qt::QueuedConnection);
            return true;
        }
        return false;
    }

private:
    // Non-local URLs are skipped, and null mime data gives an empty list.
    static QStringList localPaths(const QMimeData* data) {
        QStringList paths;
        if (data)
            for (const QUrl& url : data->urls())
                if (url.isLocalFile())
                    paths.append(url.toLocalFile());
        return paths;
    }

    AppContext& m_ctx;
    QWidget* m_target;
};

} // namespace

OutcomeModel::OutcomeModel(QObject* parent)
    : RowsModel({QStringLiteral("File"), QStringLiteral("Esito"), QStringLiteral("Registro"),
                 QStringLiteral("Scheda n."), QStringLiteral("Anagrafica"), QStringLiteral("Note")},
                parent) {}

QStringList OutcomeModel::rowTexts(int row) const {
    const InvoiceOutcome& o = rows()[std::size_t(row)];
    // Only the file name is shown. A file holding several invoices gets the invoice's index after
    // it, e.g. "lotto.xml #2"; an index of 0 adds nothing.
    QString file = QFileInfo(o.file).fileName();
    if (o.index > 0)
        file += QStringLiteral(" #%1").arg(o.index);
    // The note is the reason for a refused file and "scheda nuova" or "scheda esistente" for a
    // registered one. An already present invoice has no note of its own. Any signed file that is
    // not refused gets the remark about the unverified signature appended.
    const bool refused = o.kind == InvoiceOutcome::Kind::Refused;
    QString note = refused ? o.reason : QString();
    if (o.kind == InvoiceOutcome::Kind::Registered)
        note = o.newCard ? QStringLiteral("scheda nuova") : QStringLiteral("scheda esistente");
    if (o.signedFile && !refused)
        note += QStringLiteral("; firma non verificata (serve l'elenco nazionale dei certificati)");
    // Register and number stay empty for refused files. The card column is filled only for
    // registered ones, with the card list's name and the card's number.
    return {
        file,
        outcomeWords(o),
        refused ? QString() : archiveInfo(o.register_).cliName,
        refused ? QString() : QString::number(o.number),
        o.kind == InvoiceOutcome::Kind::Registered
            ? QStringLiteral("%1 n. %2").arg(archiveInfo(o.cards).cliName).arg(o.card)
            : QString(),
        note,
    };
}

QVariant OutcomeModel::styleOf(const InvoiceOutcome& o, int, int role) const {
    if (role == Qt::ForegroundRole && o.kind == InvoiceOutcome::Kind::Refused)
        return kRefused;
    return {};
}

TfrmImportaFatture::TfrmImportaFatture(AppContext& ctx, QWidget* owner, einvoice::Identity us, QStringList files)
    : FixedDialog(owner, QStringLiteral("TfrmImportaFatture"), QStringLiteral(" Importa fatture elettroniche"),
                  {900, 560}),
      m_ctx(ctx), m_owner(owner), m_model(new OutcomeModel(this)) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    setFont(font);
    auto* sheet = new Panel(QStringLiteral("shpSfondo"), Qt::white, this, palette::kBandBorder, 6);
    sheet->setGeometry(6, 6, 888, 548);
    auto* banner = new Banner(QStringLiteral("imgLogo"), QStringLiteral("Importa fatture elettroniche"), sheet);
    banner->setGeometry(8, 8, 872, 50);
    auto* intro = named(new QLabel(QStringLiteral("Le vendite vanno nel registro incassi, gli acquisti nel registro "
                                                  "pagamenti; l'originale è allegato alla scheda. Una fattura già "
                                                  "registrata non viene registrata di nuovo."),
                                   sheet),
                        QStringLiteral("lblSpiegazione"));
    intro->setGeometry(16, 64, 856, 36);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));
    grdEsiti = rowsTable(sheet, QStringLiteral("grdEsiti"), m_model, {8, 104, 872, 288},
                         {{0, 250}, {1, 100}, {2, 90}, {3, 80}, {4, 140}});
    prgAvanzamento = named(new QProgressBar(sheet), QStringLiteral("prgAvanzamento"));
    prgAvanzamento->setGeometry(8, 462, 872, 22);
    // The bar runs from 0 to the number of files, and the worker's count of files done moves it.
    prgAvanzamento->setRange(0, int(files.size()));
    prgAvanzamento->setValue(0);
    // A refusal's reason can be long: the selected row's note is read in full here.
    lblDettaglio = named(new QLabel(sheet), QStringLiteral("lblDettaglio"));
    lblDettaglio->setGeometry(8, 396, 872, 40);
    lblDettaglio->setWordWrap(true);
    lblDettaglio->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDettaglio->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblRiepilogo = named(new QLabel(sheet), QStringLiteral("lblRiepilogo"));
    lblRiepilogo->setGeometry(8, 438, 872, 20);
    lblRiepilogo->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));
    btnChiudi = named(new QPushButton(QStringLiteral("Chiudi"), sheet), QStringLiteral("btnChiudi"));
    btnChiudi->setGeometry(8, 498, 150, 32);
    btnInterrompi = named(new QPushButton(QStringLiteral("Interrompi"), sheet), QStringLiteral("btnInterrompi"));
    btnInterrompi->setGeometry(170, 498, 130, 32);
    btnVisualizza =
        named(new QPushButton(QStringLiteral("Visualizza fattura"), sheet), QStringLiteral("btnVisualizza"));
    btnVisualizza->setGeometry(574, 498, 150, 32);
    btnVisualizza->setEnabled(false);
    btnInterrompi->setEnabled(false);
    btnApri = named(new QPushButton(QStringLiteral("Apri scheda"), sheet), QStringLiteral("btnApri"));
    btnApri->setGeometry(730, 498, 150, 32);
    btnApri->setEnabled(false);
    // Chiudi goes through mayClose, as Esc and the title bar's close do through reject, so closing
    // during an import asks first.
    connect(btnChiudi, &QPushButton::clicked, this, [this] {
        if (mayClose())
            accept();
    });
    onClick(btnApri, this, m_ctx.platform, [this] { btnApriClick(); });
    onClick(btnVisualizza, this, m_ctx.platform, [this] { btnVisualizzaClick(); });
    onClick(btnInterrompi, this, m_ctx.platform, [this] { btnInterrompiClick(); });
    // Both buttons follow selected(), which is null for refused rows, so they stay disabled on
    // those. The detail line follows the current row whatever its kind.
    connect(grdEsiti->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        btnApri->setEnabled(selected() != nullptr);
        btnVisualizza->setEnabled(selected() != nullptr);
        showDetail();
    });
    // A double click acts only when "Apri scheda" is enabled.
    connect(grdEsiti, &QTableView::doubleClicked, this, [this] {
        if (btnApri->isEnabled())
            btnApri->click();
    });
    // The run is built here but started only at the first show. `files` is moved in after its size
    // has set the bar's range.
    m_run = std::make_unique<einvoice::ImportRun>(m_ctx.folder, std::move(us), std::move(files), einvoice::kWindowBatch,
                                                  einvoice::kWindowBatchTime);
}

TfrmImportaFatture::~TfrmImportaFatture() {
    // Stops the run and waits for the worker before the members go, so the thread never uses a
    // destroyed window.
    join();
}

void TfrmImportaFatture::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    // m_started keeps later shows from starting a second thread.
    if (!m_started)
        start();
}

void TfrmImportaFatture::start() {
    m_started = true;
    btnInterrompi->setEnabled(true);
    // The window hears of the import through its event loop: rows once a batch is on disk, the bar at each file.
    // Events posted to a window that is gone are dropped, and the window waits for the import before it goes.
    m_worker = std::thread([this] {
        const einvoice::ImportSummary summary = m_run->run(
            [this](const std::vector<InvoiceOutcome>& outcomes) {
                QMetaObject::invokeMethod(
                    this, [this, outcomes] { m_model->append(outcomes); }, Qt::QueuedConnection);
            },
            [this](qsizetype done) {
                QMetaObject::invokeMethod(
                    this, [this, done] { prgAvanzamento->setValue(int(done)); }, Qt::QueuedConnection);
            });
        // Queued last: calls queued to one object run in order, so finish comes after every posted
        // batch and progress value.
        QMetaObject::invokeMethod(
            this, [this, summary] { finish(summary); }, Qt::QueuedConnection);
    });
}

void TfrmImportaFatture::join() {
    if (!m_worker.joinable())
        return;
    m_run->stop();
    m_worker.join();
}

// Closing while files are still being imported would leave the user believing the import finished: it asks, stops
// after the file at hand, and keeps the window with its summary until closed again.
bool TfrmImportaFatture::mayClose() {
    if (!running())
        return true;
    // Once an interruption was asked for, closing is refused without asking again. Answering no
    // keeps the import running.
    if (!m_stopping &&
        m_ctx.platform.question(this, QStringLiteral("L'importazione è in corso: interromperla? Le fatture già "
                                                     "registrate restano registrate.")))
        btnInterrompiClick();
    // While running, the window stays even after the interruption; finish writes the summary, and
    // a later close goes through.
    return false;
}

void TfrmImportaFatture::reject() {
    if (mayClose())
        FixedDialog::reject();
}

void TfrmImportaFatture::finish(const einvoice::ImportSummary& summary) {
    m_finished = true;
    // The worker posted this as its last call, so the join waits at most for its thread to end.
    if (m_worker.joinable())
        m_worker.join();
    btnInterrompi->setEnabled(false);
    QString text = QStringLiteral("Fatture registrate: %1. Già presenti: %2. File rifiutati: %3.")
                       .arg(summary.registered)
                       .arg(summary.present)
                       .arg(summary.refused);
    // An interrupted run says how many files were left, grouped the Italian way, e.g. "1.234".
    if (summary.stopped)
        text += QStringLiteral(" Importazione interrotta: %1 file non importati.")
                    .arg(QLocale(QLocale::Italian, QLocale::Italy).toString(qlonglong(summary.filesLeft)));
    lblRiepilogo->setText(text);
    // An archive that cannot be used stops the import: the files after it are left alone.
    if (summary.failure)
        reportFailure(m_ctx.platform, this, summary.failure);
}

void TfrmImportaFatture::btnInterrompiClick() {
    // Tells the run to stop and disables the button so it is asked only once; the final line comes
    // with finish.
    m_stopping = true;
    m_run->stop();
    btnInterrompi->setEnabled(false);
    lblRiepilogo->setText(QStringLiteral("Interruzione dopo il file in corso..."));
}

void TfrmImportaFatture::showDetail() {
    const int row = grdEsiti->currentIndex().row();
    // The current index is read, not the selection; with no current row the line is cleared.
    if (row < 0 || row >= m_model->rowCount()) {
        lblDettaglio->clear();
        return;
    }
    const QStringList texts = m_model->rowTexts(row);
    const bool refused = outcomes()[std::size_t(row)].kind == InvoiceOutcome::Kind::Refused;
    lblDettaglio->setStyleSheet(QStringLiteral("color: %1;").arg((refused ? kRefused : palette::kNavy).name()));
    // Texts 0, 1 and 5 are File, Esito and Note. With no note the line reads "fattura.xml:
    // Registrata"; otherwise it shows the file and the note in full.
    lblDettaglio->setText(texts.value(5).isEmpty() ? texts.value(0) + QStringLiteral(": ") + texts.value(1)
                                                   : texts.value(0) + QStringLiteral(": ") + texts.value(5));
}

const InvoiceOutcome* TfrmImportaFatture::selected() const {
    const int row = grdEsiti->currentIndex().row();
    // Null with no current row, for a row past the outcomes, and for a refused file.
    if (row < 0 || std::size_t(row) >= outcomes().size() ||
        outcomes()[std::size_t(row)].kind == InvoiceOutcome::Kind::Refused)
        return nullptr;
    return &outcomes()[std::size_t(row)];
}

void TfrmImportaFatture::btnVisualizzaClick() {
    if (const InvoiceOutcome* o = selected())
        showInvoice(m_ctx, this, o->original.isEmpty() ? o->file : attachments::filePath(m_ctx.folder, o->original));
}

void TfrmImportaFatture::btnApriClick() {
    const InvoiceOutcome* found = selected();
    // m_ctx.windows may be null, and then nothing opens.
    if (!found || !m_ctx.windows)
        return;
    const InvoiceOutcome& o = *found;
    // The card is found by its window name for the outcome's register. If no such window is a
    // SectionedCard, nothing happens.
    auto* card = dynamic_cast<SectionedCard*>(m_ctx.windows->byName(QLatin1String(cardWindowOf(o.register_))));
    if (!card)
        return;
    // The record is read before asking to close, so a read that fails leaves the import window
    // open.
    const Record record = readRecord(m_ctx.folder, o.register_, o.number);
    if (!mayClose())
        return;
    accept();
    // The card is opened over the owner only when it is not the owner itself, then shows the
    // record by its number.
    if (card != m_owner)
        m_ctx.windows->open(card, m_owner);
    card->showRecord(record, o.number);
}

void importInvoices(AppContext& ctx, QWidget* owner, const QStringList& paths) {
    // Of what is dropped, only what looks like an invoice or a message of the exchange system about one of ours: a
    // file manager's selection may hold anything.
    QStringList files, messages;
    for (const QString& file : einvoice::invoiceFiles(paths))
        if (einvoice::hasInvoiceExtension(file))
            (einvoice::isExchangeMessageFile(file) ? messages : files).append(file);
    if (files.isEmpty() && messages.isEmpty()) {
        // With nothing to import, a single dropped path that is a single empty folder gets its own
        // text; every other case gets the general one.
        const QStringList empty = einvoice::emptyFolders(paths);
        ctx.platform.warning(owner,
                             empty.size() == 1 && paths.size() == 1
                                 ? QStringLiteral("Attenzione: %1.").arg(einvoice::noInvoicesText(empty.front()))
                                 : QStringLiteral("Attenzione: tra i file scelti non ci sono fatture elettroniche "
                                                  "(file .xml o .p7m)."));
        return;
    }
    // Messages are applied first and reported on their own: a plain message when all were applied,
    // a warning otherwise. A Failure stops everything, invoices included.
    if (!messages.isEmpty()) {
        try {
            const std::vector<einvoice::MessageOutcome> outcomes =
                einvoice::applyExchangeMessages(ctx.folder, messages);
            const bool all = std::all_of(outcomes.begin(), outcomes.end(),
                                         [](const einvoice::MessageOutcome& o) { return o.applied; });
            const QString summary = einvoice::messagesSummary(outcomes);
            if (all)
                ctx.platform.plain(owner, summary);
            else
                ctx.platform.warning(owner, summary);
        } catch (const Failure& e) {
            ctx.platform.error(owner, e.userText());
            return;
        }
        // With only messages, the work ends here.
        if (files.isEmpty())
            return;
    }
    std::optional<einvoice::Identity> us = einvoice::readIdentity(ctx.folder);
    // Without the business's identity, its data window opens first. Cancelling it, or closing it
    // with the identity still unreadable, imports nothing.
    if (!us) {
        TfrmAzienda identity(ctx, owner);
        if (ctx.platform.runModal(identity) != QDialog::Accepted)
            return;
        us = einvoice::readIdentity(ctx.folder);
        if (!us)
            return;
    }
    TfrmImportaFatture window(ctx, owner, *us, files);
    ctx.platform.runModal(window);
}

void acceptInvoiceDrops(AppContext& ctx, QWidget* target) {
    // The filter is parented to target, which deletes it; the pointer is not kept anywhere else.
    new DropFilter(ctx, target);
}

} // namespace tallivo
