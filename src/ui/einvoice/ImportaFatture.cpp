#include "ui/einvoice/ImportaFatture.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "ui/cards/SectionedCard.h"
#include "ui/einvoice/Azienda.h"
#include "ui/shell/ErrorReport.h"
#include "ui/shell/WindowRegistry.h"
#include "ui/widgets/Banner.h"
#include "ui/widgets/Conventions.h"
#include "ui/widgets/Palette.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/WorkspaceWindow.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace tallivo {
namespace {

using einvoice::InvoiceOutcome;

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

const char* cardWindowOf(ArchiveKind registerKind) {
    return registerKind == ArchiveKind::Incassi ? "TfrmRegistro" : "TfrmRegPagamenti";
}

class DropFilter : public QObject {
public:
    DropFilter(AppContext& ctx, QWidget* target) : QObject(target), m_ctx(ctx), m_target(target) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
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
            runGuarded(m_ctx.platform, m_target, [&] { importInvoices(m_ctx, m_target, paths); });
            return true;
        }
        return false;
    }

private:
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

TfrmImportaFatture::TfrmImportaFatture(AppContext& ctx, QWidget* owner, einvoice::Identity us, QStringList files)
    : FixedDialog(owner, QStringLiteral("TfrmImportaFatture"), QStringLiteral(" Importa fatture elettroniche"),
                  {900, 560}),
      m_ctx(ctx), m_owner(owner), m_us(std::move(us)), m_files(std::move(files)) {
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
    grdEsiti = named(new QTableWidget(0, 6, sheet), QStringLiteral("grdEsiti"));
    grdEsiti->setGeometry(8, 104, 872, 350);
    grdEsiti->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Esito"), QStringLiteral("Registro"),
                                         QStringLiteral("Scheda n."), QStringLiteral("Anagrafica"),
                                         QStringLiteral("Note")});
    grdEsiti->verticalHeader()->hide();
    grdEsiti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEsiti->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEsiti->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const auto& [column, width] : {std::pair{0, 250}, {1, 100}, {2, 90}, {3, 80}, {4, 140}})
        grdEsiti->setColumnWidth(column, width);
    grdEsiti->horizontalHeader()->setStretchLastSection(true);
    prgAvanzamento = named(new QProgressBar(sheet), QStringLiteral("prgAvanzamento"));
    prgAvanzamento->setGeometry(8, 462, 872, 22);
    prgAvanzamento->setRange(0, int(m_files.size()));
    prgAvanzamento->setValue(0);
    lblRiepilogo = named(new QLabel(sheet), QStringLiteral("lblRiepilogo"));
    lblRiepilogo->setGeometry(180, 498, 520, 32);
    lblRiepilogo->setStyleSheet(QStringLiteral("color: %1;").arg(palette::kNavy.name()));
    btnChiudi = named(new QPushButton(QStringLiteral("Chiudi"), sheet), QStringLiteral("btnChiudi"));
    btnChiudi->setGeometry(8, 498, 150, 32);
    btnApri = named(new QPushButton(QStringLiteral("Apri scheda"), sheet), QStringLiteral("btnApri"));
    btnApri->setGeometry(730, 498, 150, 32);
    btnApri->setEnabled(false);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
    onClick(btnApri, this, m_ctx.platform, [this] { btnApriClick(); });
    connect(grdEsiti, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = grdEsiti->currentRow();
        btnApri->setEnabled(row >= 0 && std::size_t(row) < m_outcomes.size() &&
                            m_outcomes[std::size_t(row)].kind != InvoiceOutcome::Kind::Refused);
    });
    connect(grdEsiti, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnApri->isEnabled())
            btnApri->click();
    });
}

void TfrmImportaFatture::showEvent(QShowEvent* event) {
    FixedDialog::showEvent(event);
    if (!m_ran) {
        m_ran = true;
        runGuarded(m_ctx.platform, this, [this] { run(); });
    }
}

void TfrmImportaFatture::addRow(const InvoiceOutcome& o) {
    const int row = grdEsiti->rowCount();
    grdEsiti->insertRow(row);
    QString file = QFileInfo(o.file).fileName();
    if (o.index > 0)
        file += QStringLiteral(" #%1").arg(o.index);
    const bool refused = o.kind == InvoiceOutcome::Kind::Refused;
    QString note = refused ? o.reason : QString();
    if (o.kind == InvoiceOutcome::Kind::Registered)
        note = o.newCard ? QStringLiteral("scheda nuova") : QStringLiteral("scheda esistente");
    if (o.signedFile && !refused)
        note += QStringLiteral("; firma non verificata (serve l'elenco nazionale dei certificati)");
    const QStringList cells = {
        file,
        outcomeWords(o),
        refused ? QString() : archiveInfo(o.register_).cliName,
        refused ? QString() : QString::number(o.number),
        o.kind == InvoiceOutcome::Kind::Registered
            ? QStringLiteral("%1 n. %2").arg(archiveInfo(o.cards).cliName).arg(o.card)
            : QString(),
        note,
    };
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells.at(c));
        item->setToolTip(cells.at(c));
        if (refused)
            item->setForeground(QColor(0xB0, 0x1E, 0x1E));
        grdEsiti->setItem(row, c, item);
    }
}

void TfrmImportaFatture::run() {
    einvoice::InvoiceImporter importer(m_ctx.folder, m_us);
    std::vector<InvoiceOutcome> pending;
    // Rows appear once their batch is on disk; the archives are let go between batches.
    const auto commitAndShow = [&] {
        importer.commit();
        for (const InvoiceOutcome& o : pending) {
            addRow(o);
            m_outcomes.push_back(o);
        }
        pending.clear();
    };
    constexpr qsizetype kBatch = 50;
    try {
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            if (i % kBatch == 0)
                importer.readAhead(m_files.mid(i, kBatch));
            try {
                for (InvoiceOutcome& o : importer.importFile(m_files.at(i)))
                    pending.push_back(std::move(o));
            } catch (const ArchiveError&) {
                commitAndShow(); // the files before this one stand
                throw;
            }
            prgAvanzamento->setValue(int(i + 1));
            if ((i + 1) % kBatch == 0)
                commitAndShow();
            // The table and the bar move on screen while hundreds of files are read; what the user types waits.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        commitAndShow();
    } catch (const ArchiveError& e) {
        // An archive that cannot be used stops the import: the files after it are left alone.
        m_ctx.platform.error(this, e.userText());
    }
    int registered = 0, present = 0, refused = 0;
    for (const InvoiceOutcome& o : m_outcomes) {
        registered += o.kind == InvoiceOutcome::Kind::Registered;
        present += o.kind == InvoiceOutcome::Kind::AlreadyPresent;
        refused += o.kind == InvoiceOutcome::Kind::Refused;
    }
    lblRiepilogo->setText(QStringLiteral("Fatture registrate: %1. Già presenti: %2. File rifiutati: %3.")
                              .arg(registered)
                              .arg(present)
                              .arg(refused));
}

void TfrmImportaFatture::btnApriClick() {
    const int row = grdEsiti->currentRow();
    if (row < 0 || std::size_t(row) >= m_outcomes.size() || !m_ctx.windows)
        return;
    const InvoiceOutcome& o = m_outcomes[std::size_t(row)];
    auto* card = dynamic_cast<SectionedCard*>(m_ctx.windows->byName(QLatin1String(cardWindowOf(o.register_))));
    if (!card)
        return;
    const Record record = readRecord(m_ctx.folder, o.register_, o.number);
    accept();
    if (card != m_owner)
        m_ctx.windows->open(card, m_owner);
    card->showRecord(record, o.number);
}

void importInvoices(AppContext& ctx, QWidget* owner, const QStringList& paths) {
    std::optional<einvoice::Identity> us = einvoice::readIdentity(ctx.folder);
    if (!us) {
        TfrmAzienda identity(ctx, owner);
        if (ctx.platform.runModal(identity) != QDialog::Accepted)
            return;
        us = einvoice::readIdentity(ctx.folder);
        if (!us)
            return;
    }
    // Of what is dropped, only what looks like an invoice: a file manager's selection may hold anything.
    QStringList files;
    for (const QString& file : einvoice::invoiceFiles(paths))
        if (file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
            file.endsWith(QLatin1String(".p7m"), Qt::CaseInsensitive))
            files.append(file);
    if (files.isEmpty()) {
        ctx.platform.warning(owner, QStringLiteral("Attenzione: tra i file trascinati non ci sono fatture elettroniche "
                                                   "(file .xml o .p7m)."));
        return;
    }
    TfrmImportaFatture window(ctx, owner, *us, files);
    ctx.platform.runModal(window);
}

void acceptInvoiceDrops(AppContext& ctx, QWidget* target) {
    new DropFilter(ctx, target);
}

} // namespace tallivo
