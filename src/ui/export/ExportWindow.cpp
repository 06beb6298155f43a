/*
 * Shows one archive in an editable grid and writes it, with the grid's edits, to a spreadsheet
 * file. openExportWindow takes a static profile from exportProfile and builds ExportWindow, whose
 * GridModel counts the records in load and then reads them 256 at a time through stored as the
 * view asks for rows, keeping the 64 most recently used stretches. Edited cells go only into the
 * model's edit map; data prefers them over the stored text, and cmdEsportaClick passes them to the
 * export. The window is shown only when fill succeeds.
 */
#include "ui/export/ExportWindow.h"

#include "core/archive/ArchiveError.h"
#include "ui/base/Banner.h"
#include "ui/base/Conventions.h"
#include "ui/base/ErrorReport.h"
#include "ui/base/FileDialogs.h"
#include "ui/base/LongWork.h"
#include "ui/base/Palette.h"
#include "ui/base/Panel.h"
#include "ui/base/PictureButton.h"
#include "ui/base/StatusLine.h"
#include "ui/help/Guida.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableView>

#include <algorithm>
#include <limits>

namespace tallivo {
namespace {

const QColor kSlateBlue(0x6A, 0x5A, 0xCD);
const QColor kLightGrey(0xD3, 0xD3, 0xD3);

} // namespace

GridModel::GridModel(const ProgramFolder& folder, const ExportProfile& profile, QObject* parent)
    : QAbstractTableModel(parent), m_folder(folder), m_profile(profile), m_table(spreadsheet::table(profile.archive)) {}

// The count is taken before beginResetModel, so an archive that cannot be read leaves the model as
// it was and the error is returned, not thrown. Cached stretches, their order and the edits are
// dropped because they belong to the previous reading. Then stretch 0 is read as a check, and a
// null pointer from it, whether from a failed read or no record there, becomes an ArchiveError
// naming the file.
std::exception_ptr GridModel::load() {
    try {
        const qint64 count =
            withArchive(m_folder, m_profile.archive, Access::Read, [](RecordFile& f) { return f.count(); });
        beginResetModel();
        // rowCount returns int, so the count is capped: an archive of 3,000,000,000 records shows
        // 2,147,483,647 rows.
        m_count = std::min<qint64>(count, std::numeric_limits<int>::max());
        m_stretches.clear();
        m_recent.clear();
        m_edits.clear();
        endResetModel();
    } catch (const ArchiveError&) {
        return std::current_exception();
    }
    if (m_count > 0 && !stored(0))
        return std::make_exception_ptr(
            ArchiveError(QStringLiteral("%1: the first records could not be read for the export grid")
                             .arg(archiveInfo(m_profile.archive).fileName)));
    return {};
}

const QStringList* GridModel::stored(qint64 row) const {
    // Rounds the row down to the start of its stretch: row 700 gives 700 / 256 * 256 = 512, the
    // stretch of rows 512 to 767, and 512 is also its key in m_stretches.
    const qint64 first = row / kStretch * kStretch;
    auto found = m_stretches.find(first);
    if (found == m_stretches.end()) {
        std::vector<QStringList> rows;
        try {
            withArchive(m_folder, m_profile.archive, Access::Read, [&](RecordFile& file) {
                // When the archive has shrunk below the stretch's start, nothing is read and an
                // empty stretch is cached, so every row of it shows blank until load runs again.
                if (first >= file.count())
                    return;
                file.seek(first);
                Record record(archiveInfo(m_profile.archive).layout);
                // Reads up to kStretch records, fewer at the end of the file; one Record is reused
                // for every read and only its texts are kept.
                for (qint64 i = 0; i < kStretch && !file.atEnd(); ++i) {
                    file.readTransient(record);
                    rows.push_back(spreadsheet::rowTexts(m_table, record));
                }
            });
        } catch (const ArchiveError&) {
            // Said by the export, which reads the archive whole; the grid shows the rows blank meanwhile.
            return nullptr;
        }
        // m_recent holds exactly the keys of m_stretches, oldest use first, so with 64 stretches
        // cached the least recently used one is dropped before the new one is added.
        if (m_recent.size() >= kKept) {
            m_stretches.erase(m_recent.front());
            m_recent.erase(m_recent.begin());
        }
        found = m_stretches.emplace(first, std::move(rows)).first;
    }
    // Moves the key to the back of m_recent, removing its earlier place so each key appears once;
    // this runs on every call, whether the stretch was cached or just read.
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), first), m_recent.end());
    m_recent.push_back(first);
    const std::vector<QStringList>& rows = found->second;
    // A row past the stretch's records, as in a short last stretch or a file that shrank, gets a
    // null pointer, which data shows as an empty cell.
    return row - first < qint64(rows.size()) ? &rows[std::size_t(row - first)] : nullptr;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_count);
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_profile.grid.size()) + 1;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Column 0 is the 1-based row number, computed rather than stored: view row 0 shows 1.
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    const int column = index.column() - 1;
    // An edited cell wins over the archive's text; edits are keyed by row and by grid column,
    // which is the view column less one.
    if (const auto edited = m_edits.constFind(index.row()); edited != m_edits.cend())
        if (const auto cell = edited->constFind(column); cell != edited->cend())
            return *cell;
    const QStringList* row = stored(index.row());
    return row ? row->value(column) : QString();
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("N.") : m_profile.grid[std::size_t(section - 1)].header;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Column 0 is never editable; the others follow the profile's readOnly.
    if (index.column() > 0 && !m_profile.grid[std::size_t(index.column() - 1)].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Going through flags applies the view's own rule, so column 0 and read-only columns return
    // false and nothing is stored.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The text is kept only in m_edits, never written to the archive; the next load drops it.
    m_edits[index.row()][index.column() - 1] = value.toString();
    emit dataChanged(index, index);
    return true;
}

namespace {

// Names for the readOnly argument of grid, so each column list reads as RO or RW.
constexpr bool RO = true;
constexpr bool RW = false;

GridColumn grid(const char* control, const char* header, int width, bool readOnly) {
    return {QString::fromUtf8(control), QString::fromUtf8(header), width, readOnly};
}

// Builds the client or supplier columns in the order the grid and the export share: seven columns
// of the kind, ten shared contact columns, the kind's own tail and the two last ones, giving 25
// columns for clients and 22 for suppliers.
std::vector<GridColumn> contactGrid(bool clients) {
    std::vector<GridColumn> g;
    if (clients)
        g = {grid("colCliente", "Cliente", 250, RO),
             grid("colDataNasc", "Data di nascita", 120, RO),
             grid("colComuneNasc", "Comune / Stato estero di nascita", 250, RO),
             grid("colRecapito", "Tel. preferenziale", 200, RO),
             grid("colIndirizzoRes", "Indirizzo di residenza", 250, RO),
             grid("colComuneRes", "Comune di residenza", 250, RW),
             grid("colEstremi", "Modalità di pagamento", 250, RO)};
    else
        g = {grid("colDitta", "Denominazione Ditta", 250, RO),
             grid("colTitolare", "Titolare o responsabile", 250, RO),
             grid("colRecapito", "Recapito preferenziale", 200, RO),
             grid("colIndirizzoRes", "Indirizzo", 250, RO),
             grid("colComuneRes", "Città", 250, RW),
             grid("colCapRes", "CAP", 100, RW),
             grid("colPagamento", "Modalità di pagamento", 250, RO)};
    const std::vector<GridColumn> shared = {
        grid("colTelCasa", "Tel. casa", 200, RO),      grid("colTelUff", "Tel. ufficio", 200, RO),
        grid("colTelCel", "Tel. cellulare", 200, RO),  grid("colFax", "Fax", 200, RO),
        grid("colEmail", "E-mail", 250, RO),           grid("colCodFisc", "Codice fiscale", 150, RO),
        grid("colPartitaIva", "Partita IVA", 150, RW), grid("colCarta", "Carta di credito n.", 250, RO),
        grid("colScadeCarta", "Scadenza", 160, RW),    grid("colIban", "IBAN", 250, RW),
    };
    g.insert(g.end(), shared.begin(), shared.end());
    if (clients)
        g.insert(g.end(),
                 {grid("colDocumento", "Tipo e numero documento", 280, RW),
                  grid("colEnteRil", "Ente di rilascio", 250, RO), grid("colDataRil", "Data di rilascio", 150, RW),
                  grid("colServizi", "Prodotti o servizi richiesti", 280, RW),
                  grid("colTariffa", "Tariffa applicata", 250, RO), grid("colTessera", "Tessera n.", 180, RO)});
    else
        g.insert(g.end(),
                 {grid("colArticoli", "Articoli forniti", 300, RW), grid("colOfferte", "Offerte e sconti", 300, RW),
                  grid("colOrdine", "Modalità di ordine merce", 250, RO)});
    g.insert(g.end(), {grid("colQuestioni", "Questioni in sospeso", 300, RW), grid("colNote", "Note", 350, RW)});
    return g;
}

// Incassi and Pagamenti share these 14 columns; only the third differs, naming the client for
// receipts and the supplier for payments.
std::vector<GridColumn> operationGrid(bool receipts) {
    return {grid("colNumDoc", "Documento n.", 160, RW),
            grid("colDataDoc", "Data emissione", 150, RW),
            receipts ? grid("colCliente", "Cliente", 250, RW) : grid("colFornitore", "Fornitore", 250, RW),
            grid("colCodFisc", "Codice fiscale", 200, RW),
            grid("colData", "Data operazione", 150, RO),
            grid("colCodice", "Codice prodotto o servizio", 200, RO),
            grid("colTipologia", "Tipologia", 200, RO),
            grid("colServizi", "Prodotto o servizio fornito", 250, RO),
            grid("colDettagli", "Dettagli", 300, RW),
            grid("colDovuto", "Totale dovuto", 150, RW),
            grid("colAcconto", "Acconto", 150, RW),
            grid("colSaldo", "Saldo", 150, RW),
            grid("colNote", "Note", 350, RW),
            grid("colDaSaldare", "Conto da saldare", 150, RW)};
}

// The chosen position is cast to spreadsheet::Format and the remembered format cast to int is the
// default, so position i stands for the format whose value is i.
const QStringList kFormatChoices = {QStringLiteral("Sì, file .xls compatibile"),
                                    QStringLiteral("Sì, cartella di lavoro .xlsx")};

} // namespace

const ExportProfile& exportProfile(ArchiveKind kind) {
    // Built on the first call and kept for the program's run, so GridModel and ExportWindow can
    // hold the profile by reference.
    static const ExportProfile profiles[] = {
        {ArchiveKind::Clienti, QStringLiteral("TfrmExpClienti"),
         QStringLiteral(" Esporta archivio clienti in Microsoft Excel"), QStringLiteral("Esporta archivio clienti"),
         QStringLiteral("Esportazione archivio clienti in Microsoft Excel."), QStringLiteral("expclienti"),
         contactGrid(true)},
        {ArchiveKind::Fornitori, QStringLiteral("TfrmExpFornitori"),
         QStringLiteral(" Esporta archivio fornitori in Microsoft Excel"), QStringLiteral("Esporta archivio fornitori"),
         QStringLiteral("Esportazione archivio fornitori in Microsoft Excel."), QStringLiteral("expfornitori"),
         contactGrid(false)},
        {ArchiveKind::Incassi, QStringLiteral("TfrmExpRegistro"),
         QStringLiteral(" Esporta Registro incassi in Microsoft Excel"), QStringLiteral("Esporta Registro incassi"),
         QStringLiteral("Esportazione Registro incassi in Microsoft Excel."), QStringLiteral("expregistro"),
         operationGrid(true)},
        {ArchiveKind::Pagamenti, QStringLiteral("TfrmExpRegPagamenti"),
         QStringLiteral(" Esporta Registro pagamenti in Microsoft Excel"), QStringLiteral("Esporta Registro pagamenti"),
         QStringLiteral("Esportazione Registro pagamenti in Microsoft Excel."), QStringLiteral("expregpagamenti"),
         operationGrid(false)},
    };
    // The entry at position int(kind) is returned, so the array's order has to match the numeric
    // values of ArchiveKind.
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

    m_model = new GridModel(m_ctx.folder, m_profile, this);
    grdRecords = named(new QTableView(pan), QStringLiteral("grdRecords"));
    grdRecords->setGeometry(8, 80, 821, 409);
    grdRecords->setModel(m_model);
    grdRecords->setAlternatingRowColors(true);
    grdRecords->verticalHeader()->hide();
    grdRecords->verticalHeader()->setDefaultSectionSize(21);
    grdRecords->setColumnWidth(0, 60);
    // Profile column i is view column i + 1, after the 60-pixel number column.
    for (std::size_t i = 0; i < m_profile.grid.size(); ++i)
        grdRecords->setColumnWidth(int(i) + 1, m_profile.grid[i].width);
    // Any key typed starts editing the current cell; setData keeps only what flags allows.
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
    // Esci only accepts the dialog: edits made in the grid live in the model and go with it.
    connect(cmdEsci, &QAbstractButton::clicked, this, &QDialog::accept);
}

void ExportWindow::paintEvent(QPaintEvent*) {
    // Fills the whole dialog with the panel's light grey, so the 12-pixel margin around the panel
    // matches it.
    QPainter(this).fillRect(rect(), kLightGrey);
}

std::exception_ptr ExportWindow::fill() {
    return m_model->load();
}

void ExportWindow::cmdEsportaClick() {
    // The question that asks before writing offers the two files; the last one chosen is the default.
    const int choice =
        m_ctx.platform.ask(this,
                           QStringLiteral("L'esportazione dei dati in Excel può richiedere diversi minuti a seconda "
                                          "del numero di schede presenti in archivio.\r\n\r\nSi vuole esportare i "
                                          "dati adesso?"),
                           kFormatChoices, int(spreadsheet::preferredFormat(m_ctx.folder)));
    if (choice < 0)
        return;
    const auto format = spreadsheet::Format(choice);
    const QString path = m_ctx.folder.file(m_table.fileName(format));
    // Set by the work to the number of rows written, then read for the hidden-rows warning.
    qint64 rows = 0;
    // Beside the window, the archive read in one pass with the grid's edits: a million operations never wait on
    // the window's thread, and Annulla leaves no file.
    try {
        const bool finished =
            runLongWork(this, QStringLiteral("Esportazione in corso..."), [&](const WorkProgress& progress) {
                // The grid's edits go into the file together with the archive's records; the
                // archive itself is not changed by them.
                rows = spreadsheet::exportArchive(m_ctx.folder, m_profile.archive, format, path, m_model->edits(),
                                                  progress);
            });
        // runLongWork returning false ends the click silently, and so does ExportCancelled; an
        // OutputError is shown with its text, and any other exception leaves this function.
        if (!finished)
            return;
    } catch (const spreadsheet::ExportCancelled&) {
        return;
    } catch (const OutputError& e) {
        m_ctx.platform.plain(this, e.userText());
        return;
    }
    // The file is written whole all the same: the workbook is offered instead, not forced.
    if (const std::optional<QString> hidden = spreadsheet::hiddenRowsWarning(format, rows))
        m_ctx.platform.warning(this, *hidden);
    // A format that cannot be remembered only warns, because the file is already written.
    if (!spreadsheet::rememberFormat(m_ctx.folder, format))
        m_ctx.platform.warning(this, QStringLiteral("Attenzione: non è stato possibile memorizzare il formato scelto "
                                                    "per le prossime esportazioni."));
    // Any answer other than No opens the file; the path is quoted so that a folder with spaces
    // stays one argument.
    if (m_ctx.platform.message(
            this, MessageKind::Question,
            writtenFileText(QStringLiteral("Le schede in archivio sono state esportate con successo."), path,
                            QStringLiteral("Si vuole aprire il file di Excel?"))) != Answer::No)
        m_ctx.platform.shellOpen(QLatin1Char('"') + path + QLatin1Char('"'));
}

void openExportWindow(AppContext& ctx, QWidget* owner, ArchiveKind kind) {
    // The window lives on the stack for the modal run, so its edits and cached stretches are
    // dropped when it closes.
    ExportWindow window(ctx, owner, exportProfile(kind));
    // fill runs before showing: when the archive cannot be read, its message goes over owner and
    // the window is never shown.
    if (const std::exception_ptr failure = window.fill()) {
        ctx.platform.plain(owner, userTextOf(failure));
        return;
    }
    ctx.platform.runModal(window);
}

} // namespace tallivo
