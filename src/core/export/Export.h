#pragma once

#include "core/archive/Archive.h"
#include "core/base/OutputFile.h"
#include "core/export/SheetWriter.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tallivo::spreadsheet {

// Writes the spreadsheet file `path` whole in `format`: the header, the rows `rows` writes, the closing,
// through a temporary file renamed over it once complete, so that a failure leaves the previous file as it
// was. The export window (rows from its grid) and tallivo-cli (rows from the archive) both write through
// here. Returns the number of rows written, the header aside. A file that cannot be written throws
// OutputError with the export's message (failureText); a failure of `rows` goes on as it is.
qint64 writeFile(const QString& path, Format format, const Table& table,
                 const std::function<void(SheetWriter&, RowCells&)>& rows);

// An archive's file, written.
struct ExportedFile {
    QString path;
    qint64 rows; // the header aside
};

// Writes the archive as stored, one row a record, into its file in the program folder. Throws ArchiveError
// when the archive cannot be read and OutputError when the file cannot be written.
ExportedFile exportArchive(const ProgramFolder& folder, ArchiveKind kind, Format format);
// The same into any file; returns the number of rows written.
qint64 exportArchive(const ProgramFolder& folder, ArchiveKind kind, Format format, const QString& path);

// The cells a user changed in the export window's grid: record (0-based) -> column -> text.
using Edits = QHash<qint64, QHash<int, QString>>;

// The texts of a record's cells, as the grid shows them.
QStringList rowTexts(const Table& table, const Record& record);

// Thrown when the progress function asks an export to stop: nothing is written.
struct ExportCancelled {};

// The same from the export window: `edits` taken in place of the stored texts, and `progress` told the records
// done and in all now and then, the export stopped (ExportCancelled) when it returns false.
qint64 exportArchive(const ProgramFolder& folder, ArchiveKind kind, Format format, const QString& path,
                     const Edits& edits, const std::function<bool(qint64, qint64)>& progress);

// The warning for a compatible file of `rows` rows that spreadsheet programs do not show whole: they read it
// as one sheet of `sheetRows` rows, the header among them, and leave out the rest, which a workbook keeps on
// further sheets. Nothing when every row shows.
std::optional<QString> hiddenRowsWarning(Format format, qint64 rows, quint32 sheetRows = kSheetRows);

// The export's failure, as the export window says it when the file is held open by another program.
inline const QString kExportFailedText =
    QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\rAccertarsi che il file di Excel "
                   "non sia già aperto.");

// The export's failure for its cause: the open file only when that is what the system said.
QString failureText(OutputCause cause);

// The format the user chose last in an export window, kept in the program folder; .xls until one is chosen.
Format preferredFormat(const ProgramFolder& folder);
// Remembers it; false when it cannot be written.
bool rememberFormat(const ProgramFolder& folder, Format format);

// "xls" or "xlsx", as tallivo-cli names them.
std::optional<Format> formatByName(const QString& name);

} // namespace tallivo::spreadsheet
