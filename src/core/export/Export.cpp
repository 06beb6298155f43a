#include "core/export/Export.h"

#include "core/archive/InputFile.h"
#include "core/export/HtmlSheet.h"
#include "core/export/XlsxSheet.h"
#include "core/shell/IniFile.h"

namespace tallivo::spreadsheet {
namespace {

const QString kPreferences = QStringLiteral("Preferenze.ini");
const QString kSection = QStringLiteral("Esportazione");
const QString kKey = QStringLiteral("Formato");
constexpr qint64 kMaxPreferencesBytes = 64 * 1024;

void writeSheet(OutputFile& file, SheetWriter& writer, const Table& table,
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
}

} // namespace

QString failureText(OutputCause cause) {
    if (cause == OutputCause::Busy)
        return kExportFailedText;
    QString text = causeText(cause);
    text[0] = text[0].toUpper();
    return QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\r") + text + QLatin1Char('.');
}

void writeFile(const QString& path, Format format, const Table& table,
               const std::function<void(SheetWriter&, RowCells&)>& rows) {
    try {
        OutputFile file(path);
        QIODevice& device = file.open();
        if (format == Format::Xls) {
            HtmlSheet writer(device, table);
            writeSheet(file, writer, table, rows);
        } else {
            XlsxSheet writer(device, table);
            writeSheet(file, writer, table, rows);
        }
        file.commit();
    } catch (const OutputError& e) {
        throw OutputError(path, e.cause(), failureText(e.cause()));
    }
}

void exportArchive(const ProgramFolder& folder, ArchiveKind kind, Format format, const QString& path) {
    writeFile(path, format, table(kind), [&](SheetWriter& writer, RowCells& cells) {
        withArchive(folder, kind, Access::Read, [&](RecordFile& archive) {
            Record record(archiveInfo(kind).layout);
            while (!archive.atEnd()) {
                archive.readTransient(record);
                writer.row(cells.of(record));
            }
        });
    });
}

QString exportArchive(const ProgramFolder& folder, ArchiveKind kind, Format format) {
    const QString path = folder.file(table(kind).fileName(format));
    exportArchive(folder, kind, format, path);
    return path;
}

std::optional<Format> formatByName(const QString& name) {
    if (name == QLatin1String("xls"))
        return Format::Xls;
    if (name == QLatin1String("xlsx"))
        return Format::Xlsx;
    return std::nullopt;
}

Format preferredFormat(const ProgramFolder& folder) {
    const WholeInput input = readWholeInput(folder.file(kPreferences), kMaxPreferencesBytes, Links::Refuse);
    if (input.status != InputStatus::Ok)
        return Format::Xls;
    const IniFile ini(input.bytes);
    return formatByName(ini.value(kSection, kKey).value_or(QString()).trimmed()).value_or(Format::Xls);
}

bool rememberFormat(const ProgramFolder& folder, Format format) {
    const QString path = folder.file(kPreferences);
    const WholeInput input = readWholeInput(path, kMaxPreferencesBytes);
    IniFile ini(input.status == InputStatus::Ok ? input.bytes : QByteArray());
    ini.setValue(kSection, kKey, format == Format::Xls ? QStringLiteral("xls") : QStringLiteral("xlsx"));
    try {
        OutputFile file(path);
        file.open().write(ini.bytes());
        file.commit();
        return true;
    } catch (const OutputError&) {
        return false;
    }
}

} // namespace tallivo::spreadsheet
