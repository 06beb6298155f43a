#pragma once

#include "core/export/Export.h"
#include "ui/shell/AppContext.h"
#include "ui/widgets/FixedDialog.h"

#include <QAbstractTableModel>

class QLabel;
class QTableView;

namespace tallivo {

class Banner;
class PictureButton;

// A column of the grid, beside the exported column of the same place: what only the window has of it.
struct GridColumn {
    QString control; // "colCliente"
    QString header;
    int width;
    bool readOnly;
};

// What differs between the four export windows.
struct ExportProfile {
    ArchiveKind archive;
    QString windowName; // "TfrmExpClienti"
    QString caption;
    QString title; // on the banner
    QString helpTitle;
    QString helpTopic;
    std::vector<GridColumn> grid; // in the order of the export's columns
};

const ExportProfile& exportProfile(ArchiveKind kind);

// The archive as the export window shows it: the row number, then a cell a column. An edit changes the
// grid, and so the export, never the archive.
class GridModel : public QAbstractTableModel {
public:
    GridModel(const ExportProfile& profile, QObject* parent);
    void setRows(std::vector<QStringList> rows);
    const std::vector<QStringList>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    const ExportProfile& m_profile;
    std::vector<QStringList> m_rows;
};

// An archive in a grid, written to a spreadsheet file by the Excel icon. The four export windows are this
// one with their profiles.
class ExportWindow : public FixedDialog {
public:
    ExportWindow(AppContext& ctx, QWidget* owner, const ExportProfile& profile);

    // Reads the whole archive into the grid; the archive's message when it cannot be read whole, and then
    // the window is not shown: nothing partial is ever exported.
    std::optional<QString> fill();

    Banner* imgLogo;
    QLabel* icoHand;
    PictureButton *cmdEsporta, *cmdGuida, *cmdEsci;
    QTableView* grdRecords;
    QLabel* panInfo;
    GridModel* model() const { return m_model; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void cmdEsportaClick();

    AppContext& m_ctx;
    const ExportProfile& m_profile;
    const spreadsheet::Table& m_table;
    GridModel* m_model;
};

// Opens the export window of an archive over `owner`, filled; the archive's message instead when it cannot
// be read.
void openExportWindow(AppContext& ctx, QWidget* owner, ArchiveKind kind);

} // namespace tallivo
