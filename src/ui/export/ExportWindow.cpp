#include "ui/export/ExportWindow.h"

#include "core/archive/ArchiveError.h"
#include "ui/shell/ErrorReport.h"
#include "ui/shell/Guida.h"
#include "ui/widgets/Banner.h"
#include "ui/widgets/Conventions.h"
#include "ui/widgets/Palette.h"
#include "ui/widgets/Panel.h"
#include "ui/widgets/PictureButton.h"
#include "ui/widgets/StatusLine.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableView>

namespace tallivo {
namespace {

const QColor kSlateBlue(0x6A, 0x5A, 0xCD);
const QColor kLightGrey(0xD3, 0xD3, 0xD3);

} // namespace

GridModel::GridModel(const spreadsheet::Table& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {}

void GridModel::setRows(std::vector<QStringList> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.columns.size()) + 1;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    return m_rows[std::size_t(index.row())].at(index.column() - 1);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("N.") : m_table.columns[std::size_t(section - 1)].gridHeader;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() > 0 && !m_table.columns[std::size_t(index.column() - 1)].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    m_rows[std::size_t(index.row())][index.column() - 1] = value.toString();
    emit dataChanged(index, index);
    return true;
}

const ExportProfile& exportProfile(ArchiveKind kind) {
    static const ExportProfile profiles[] = {
        {ArchiveKind::Clienti, QStringLiteral("TfrmExpClienti"),
         QStringLiteral(" Esporta archivio clienti in Microsoft Excel"), QStringLiteral("Esporta archivio clienti"),
         QStringLiteral("Esportazione archivio clienti in Microsoft Excel."), QStringLiteral("expclienti")},
        {ArchiveKind::Fornitori, QStringLiteral("TfrmExpFornitori"),
         QStringLiteral(" Esporta archivio fornitori in Microsoft Excel"), QStringLiteral("Esporta archivio fornitori"),
         QStringLiteral("Esportazione archivio fornitori in Microsoft Excel."), QStringLiteral("expfornitori")},
        {ArchiveKind::Incassi, QStringLiteral("TfrmExpRegistro"),
         QStringLiteral(" Esporta Registro incassi in Microsoft Excel"), QStringLiteral("Esporta Registro incassi"),
         QStringLiteral("Esportazione Registro incassi in Microsoft Excel."), QStringLiteral("expregistro")},
        {ArchiveKind::Pagamenti, QStringLiteral("TfrmExpRegPagamenti"),
         QStringLiteral(" Esporta Registro pagamenti in Microsoft Excel"), QStringLiteral("Esporta Registro pagamenti"),
         QStringLiteral("Esportazione Registro pagamenti in Microsoft Excel."), QStringLiteral("expregpagamenti")},
    };
    return profiles[static_cast<int>(kind)];
}

ExportWindow::ExportWindow(AppContext& ctx, QWidget* owner, const ExportProfile& profile)
    : FixedDialog(owner, profile.windowName, profile.caption, {862, 560}), m_ctx(ctx), m_profile(profile),
      m_table(spreadsheet::table(profile.archive)) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9);
    setFont(font);
    auto* pan = new Panel(QStringLiteral("panContainer"), kLightGrey, this);
    pan->setGeometry(12, 13, 837, 533);
    auto* box = new Panel(QStringLiteral("shpTitolo"), Qt::white, pan, palette::kBandBorder, 6);
    box->setGeometry(8, 8, 821, 65);
    imgLogo = new Banner(QStringLiteral("imgLogo"), profile.title, pan);
    imgLogo->setGeometry(13, 13, 505, 55);
    icoHand = named(new QLabel(pan), QStringLiteral("icoHand"));
    icoHand->setGeometry(528, 32, 31, 25);
    icoHand->setPixmap(svgPixmap(QStringLiteral("mano.svg"), {31, 25}, devicePixelRatioF()));
    cmdEsporta = new PictureButton(QStringLiteral("cmdEsporta"), QStringLiteral("excel.svg"), QString(),
                                   PictureButton::Style::Picture, pan);
    cmdEsporta->setGeometry(566, 15, 49, 50);
    cmdGuida = new PictureButton(QStringLiteral("cmdGuida"), QStringLiteral("guida.svg"), QString(),
                                 PictureButton::Style::Picture, pan);
    cmdGuida->setGeometry(670, 13, 50, 55);
    cmdEsci = new PictureButton(QStringLiteral("cmdEsci"), QStringLiteral("esci.svg"), QString(),
                                PictureButton::Style::Picture, pan);
    cmdEsci->setGeometry(766, 15, 40, 50);

    m_model = new GridModel(m_table, this);
    grdRecords = named(new QTableView(pan), QStringLiteral("grdRecords"));
    grdRecords->setGeometry(8, 80, 821, 409);
    grdRecords->setModel(m_model);
    grdRecords->setAlternatingRowColors(true);
    grdRecords->verticalHeader()->hide();
    grdRecords->verticalHeader()->setDefaultSectionSize(21);
    grdRecords->setColumnWidth(0, 60);
    for (std::size_t i = 0; i < m_table.columns.size(); ++i)
        grdRecords->setColumnWidth(int(i) + 1, m_table.columns[i].gridWidth);
    grdRecords->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);

    auto* strip = new Panel(QStringLiteral("shpStato"), kSlateBlue, pan, QColor(), 4);
    strip->setGeometry(8, 493, 821, 32);
    panInfo = named(new QLabel(strip), QStringLiteral("panInfo"));
    panInfo->setGeometry(6, 0, 809, 32);
    panInfo->setFont(QFont(QStringLiteral("Tahoma"), 12));
    panInfo->setStyleSheet(QStringLiteral("color: white;"));
    auto* status = new StatusLine(panInfo, QStringLiteral("Esportazione archivio in Microsoft Excel."));
    status->setHint(cmdEsporta, QStringLiteral("Esporta l'archivio in formato Microsoft Excel."));
    status->setHint(cmdGuida, QStringLiteral("Visualizza la pagina della guida sensibile al contesto."));
    status->setHint(cmdEsci, QStringLiteral("Esci da questo ambiente di lavoro."));
    status->watch(this);

    onClick(cmdEsporta, this, m_ctx.platform, [this] { cmdEsportaClick(); });
    onClick(cmdGuida, this, m_ctx.platform,
            [this] { showHelp(m_ctx, this, m_profile.helpTitle, m_profile.helpTopic); });
    connect(cmdEsci, &QAbstractButton::clicked, this, &QDialog::accept);
}

void ExportWindow::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kLightGrey);
}

std::optional<QString> ExportWindow::fill() {
    std::vector<QStringList> rows;
    try {
        withArchive(m_ctx.folder, m_profile.archive, Access::Read, [&](RecordFile& file) {
            Record record(archiveInfo(m_profile.archive).layout);
            rows.reserve(std::size_t(file.count()));
            while (!file.atEnd()) {
                file.readTransient(record);
                QStringList cells;
                for (const spreadsheet::Column& c : m_table.columns)
                    cells.append(spreadsheet::cellText(record, c));
                rows.push_back(std::move(cells));
            }
        });
    } catch (const ArchiveError& e) {
        return e.userText();
    }
    m_model->setRows(std::move(rows));
    return std::nullopt;
}

void ExportWindow::cmdEsportaClick() {
    if (m_ctx.platform.message(this, MessageKind::Question,
                               QStringLiteral("L'esportazione dei dati in Excel può richiedere diversi minuti a "
                                              "seconda del numero di schede presenti in archivio.\r\n\r\nSi vuole "
                                              "esportare i dati adesso?")) == Answer::No)
        return;
    const QString path = m_ctx.folder.file(m_table.fileName);
    try {
        spreadsheet::writeFile(path, m_table, [this](spreadsheet::Writer& writer) {
            for (const QStringList& row : m_model->rows())
                writer.row(row);
        });
    } catch (const OutputError& e) {
        m_ctx.platform.plain(this, e.userText());
        return;
    }
    if (m_ctx.platform.message(
            this, MessageKind::Question,
            QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole "
                           "aprire il file di Excel?")) != Answer::No)
        m_ctx.platform.shellOpen(QLatin1Char('"') + path + QLatin1Char('"'));
}

void openExportWindow(AppContext& ctx, QWidget* owner, ArchiveKind kind) {
    ExportWindow window(ctx, owner, exportProfile(kind));
    if (const std::optional<QString> failure = window.fill()) {
        ctx.platform.plain(owner, *failure);
        return;
    }
    ctx.platform.runModal(window);
}

} // namespace tallivo
