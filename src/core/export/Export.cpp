/*
 * Writes archives and grid rows to spreadsheet files, and keeps the user's chosen format.
 * writeFile opens an OutputFile and picks HtmlSheet for Xls, XlsxSheet otherwise. It lets the
 * caller's rows function feed rows through RowCells, then commits. exportArchive streams an
 * archive's records through that path, replacing edited cells and asking a progress function that
 * may cancel.
 */
#include "core/export/Export.h"

#include "core/export/HtmlSheet.h"
#include "core/export/XlsxSheet.h"
#include "core/shell/Preferences.h"

#include <QLocale>

namespace tallivo::spreadsheet {
namespace {

const QString kSection = QStringLiteral("Esportazione");
const QString kKey = QStringLiteral("Formato");

// Runs begin, rows and end, in that order, on one writer and returns its count of data rows. A
// WriteFailed with a system error becomes an OutputError for the file's path; other exceptions,
// such as a cancellation, pass through untouched.
qint64 writeSheet(OutputFile& file, SheetWriter& writer, const Table& table,
                  const std::function<void(SheetWriter&, RowCells&)>& rows) {
    RowCells cells(table);
    try {
        writer.begin();
        rows(writer, cells);
        writer.end();
    } catch (const WriteFailed& e) {
        if (e.errnum)
            throw OutputError(file.path(), outputCause(e.errnum));
        file.abandon();
    }
    return writer.rows();
}

} // namespace

// Busy gets the fixed message about a file open in another program. Any other cause gets the same
// opening line, then its cause text with the first letter raised and a closing point.
QString failureText(OutputCause cause) {
    if (cause == OutputCause::Busy)
        return kExportFailedText;
    QString text = causeText(cause);
    text[0] = text[0].toUpper();
    return QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\r") + text + QLatin1Char('.');
}

qint64 writeFile(const QString& path, Format format, const Table& table,
                 const std::function<void(SheetWriter&, RowCells&)>& rows) {
    try {
        OutputFile file(path);
        QIODevice& device = file.open();
        qint64 written = 0;
        // Xls is the HTML sheet; every other format gets the workbook writer.
        if (format == Format::Xls) {
            HtmlSheet writer(device, table);
            written = writeSheet(file, writer, table, rows);
        } else {
            XlsxSheet writer(device, table);
            written = writeSheet(file, writer, table, rows);
        }
        // Reached only when writing ended without an exception.
        file.commit();
        return written;
    } catch (const OutputError& e) {
        // An OutputError from opening, writing or committing is thrown again with the path and the
        // export's message for its cause.
        throw OutputError(path, e.cause(), failureText(e.cause()));
    }
}

QStringList rowTexts(const Table& table, const Record& record) {
    QStringList texts;
    for (const Column& c : table.columns)
        texts.append(cellText(record, c));
    return texts;
}

qint64 exportArchive(const ProgramFolder& folder, ArchiveKind kind, Format format, const QString& path,
                     const Edits& edits, const std::function<bool(qint64, qint64)>& progress) {
    const Table& columns = table(kind);
    // The archive is opened inside the rows function, so it stays open only while the sheet is
    // being written.
    return writeFile(path, format, columns, [&](SheetWriter& writer, RowCells& cells) {
        withArchive(folder, kind, Access::Read, [&](RecordFile& archive) {
            Record record(archiveInfo(kind).layout);
            // The workbook, bound by the processor, reads through views of the file that touch only the exported
            // fields' bytes (a register's records are mostly other fields); the compatible file, bound by its
            // writing, gains nothing from them but the views' pages in its memory.
            if (format == Format::Xlsx) {
                std::vector<int> looked;
                for (const Column& column : columns.columns)
                    for (const QString& field : column.fields)
                        looked.push_back(record.layout().indexOf(field));
                archive.lookAhead(record.layout(), looked);
            }
            const qint64 count = archive.count();
            while (!archive.atEnd()) {
                const qint64 row = archive.position();
                // Progress is asked at positions 0, 4096, 8192 and so on. A false answer throws
                // ExportCancelled, which writeFile does not catch, so it reaches the caller.
                if (progress && row % 4096 == 0 && !progress(row, count))
                    throw ExportCancelled();
                archive.readTransient(record);
                // Edits are keyed by record position. Unedited rows go straight from the record's
                // bytes; edited rows go through their texts.
                const auto edited = edits.constFind(row);
                if (edited == edits.cend()) {
                    writer.row(cells.of(record));
                    continue;
                }
                QStringList texts = rowTexts(columns, record);
                // Column keys outside the table are ignored, so edits {12: {2: "X"}} replace only
                // the third cell of record 12.
                for (auto cell = edited->cbegin(); cell != edited->cend(); ++cell)
                    if (cell.key() >= 0 && cell.key() < texts.size())
                        texts[cell.key()] = cell.value();
                writer.row(cells.of(texts));
            }
        });
    });
}

qint64 exportArchive(const ProgramFolder& folder, ArchiveKind kind, Format format, const QString& path) {
    // No edits and no progress: every record as stored, with no way to cancel.
    return exportArchive(folder, kind, format, path, {}, {});
}

ExportedFile exportArchive(const ProgramFolder& folder, ArchiveKind kind, Format format) {
    // The file name comes from the table for the format, placed in the program folder.
    const QString path = folder.file(table(kind).fileName(format));
    return {path, exportArchive(folder, kind, format, path)};
}

std::optional<QString> hiddenRowsWarning(Format format, qint64 rows, quint32 sheetRows) {
    // One sheet row is the header, so the default 1,048,576 rows show 1,048,575 data rows. An .xls
    // of 1,048,576 rows warns; an .xlsx never does.
    const qint64 shown = qint64(sheetRows) - 1;
    if (format != Format::Xls || rows <= shown)
        return std::nullopt;
    // Counts are written with Italian digit grouping, for example 1.048.575.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    return QStringLiteral("Attenzione: il file .xls contiene %1 righe; i programmi di fogli di calcolo ne mostrano "
                          "al massimo %2. Per averle tutte, esportare l'archivio come cartella di lavoro .xlsx.")
        .arg(italian.toString(rows), italian.toString(shown));
}

std::optional<Format> formatByName(const QString& name) {
    // Names must match exactly, lower case only.
    if (name == QLatin1String("xls"))
        return Format::Xls;
    if (name == QLatin1String("xlsx"))
        return Format::Xlsx;
    return std::nullopt;
}

Format preferredFormat(const ProgramFolder& folder) {
    // A missing, blank or unknown stored value falls back to Xls; the value is trimmed before
    // matching.
    return formatByName(preferences::value(folder, kSection, kKey).value_or(QString()).trimmed()).value_or(Format::Xls);
}

bool rememberFormat(const ProgramFolder& folder, Format format) {
    // Stores the same names formatByName reads back.
    return preferences::setValue(folder, kSection, kKey,
                                 format == Format::Xls ? QStringLiteral("xls") : QStringLiteral("xlsx"));
}

} // namespace tallivo::spreadsheet
