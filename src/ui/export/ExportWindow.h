#pragma once

#include "core/export/Export.h"
#include "ui/base/AppContext.h"
#include "ui/base/FixedDialog.h"

#include <QAbstractTableModel>

#include <exception>
#include <map>
#include <vector>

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

// The archive as the export window shows it: the row number, then a cell a column. Rows are read a stretch at a
// time as the grid shows them, so that a register of a million operations is never held whole; the cells a user
// edits are kept apart and change the export, never the archive.
class GridModel : public QAbstractTableModel {
public:
    GridModel(const ProgramFolder& folder, const ExportProfile& profile, QObject* parent);
    // Counts the archive's records and reads the first stretch: the ArchiveError when it cannot be read.
    std::exception_ptr load();
    const spreadsheet::Edits& edits() const { return m_edits; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    static constexpr qint64 kStretch = 256;  // records read at once
    static constexpr std::size_t kKept = 64; // stretches kept, the latest shown
    // The stored texts of a row; empty when its stretch cannot be read (the archive changed meanwhile).
    const QStringList* stored(qint64 row) const;

    const ProgramFolder& m_folder;
    const ExportProfile& m_profile;
    const spreadsheet::Table& m_table;
    qint64 m_count = 0;
    mutable std::map<qint64, std::vector<QStringList>> m_stretches;
    mutable std::vector<qint64> m_recent; // the stretches in the order they were last read
    spreadsheet::Edits m_edits;
};

// An archive in a grid, written to a spreadsheet file by the Excel icon. The four export windows are this
// one with their profiles.
class ExportWindow : public FixedDialog {
public:
    ExportWindow(AppContext& ctx, QWidget* owner, const ExportProfile& profile);

    // Counts the archive into the grid, whose rows are read as they are shown; the ArchiveError when it cannot
    // be read, and then the window is not shown.
    std::exception_ptr fill();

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
