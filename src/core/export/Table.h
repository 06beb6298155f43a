#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tallivo::spreadsheet {

// What a column holds, which says how a workbook types its cells and whether the compatible file marks them
// as text.
enum class CellType {
    Text,   // free text
    Code,   // digits that are not a number: a CAP, a partita IVA, a telephone, a document number
    Amount, // an amount with a decimal comma
    Date,   // dd/mm/yyyy
    Flag,   // "Sì" or "No"
};

// One column of an export: what it shows of a record and how it is written.
struct Column {
    QStringList fields; // one field, or two joined by a blank
    QString header;
    int width; // in pixels
    CellType type;
};

// The two files an export writes: the compatible table that every spreadsheet program opens as a sheet
// (.xls), and a real workbook (.xlsx).
enum class Format { Xls, Xlsx };

// What the export of an archive writes: its sheet and its columns (the row number, which is not exported,
// not among them).
struct Table {
    ArchiveKind archive;
    QString baseName; // "Clienti", "Registro_Incassi"
    QString sheetName;
    std::vector<Column> columns;

    // The file in the program folder: "Clienti.xls", "Clienti.xlsx".
    QString fileName(Format format) const;
};

const Table& table(ArchiveKind kind);

// The text of a cell for a record: the field to text, or two fields joined by a blank (which stays when the
// second is empty).
QString cellText(const Record& record, const Column& column);

} // namespace tallivo::spreadsheet
