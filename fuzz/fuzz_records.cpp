// Records of the three layouts as files written elsewhere may hold them: every field decoded, the list and
// statement lines composed, the spreadsheet row written, the dates and amounts read.
#include "core/archive/Layouts.h"
#include "core/archive/Record.h"
#include "core/base/DateText.h"
#include "core/export/HtmlSheet.h"
#include "core/export/XlsxSheet.h"
#include "core/lists/Lines.h"
#include "core/rules/Amounts.h"

#include <QBuffer>

using namespace tallivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (ArchiveKind kind : {ArchiveKind::Clienti, ArchiveKind::Fornitori, ArchiveKind::Incassi}) {
        const RecordLayout& layout = archiveInfo(kind).layout;
        Record record(layout);
        // leftJustified with truncation on pads a short input with zero bytes and cuts a long one,
        // so the record always holds exactly layout.size() bytes; for example 3 input bytes in a
        // 200-byte layout become those 3 followed by 197 zeros.
        record.bytes() =
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).leftJustified(layout.size(), '\0', true);
        // Every field goes through the amount and date parsers, both as a trimmed view and as
        // text; the results are dropped, since only a crash matters here.
        for (int f = 0; f < layout.fieldCount(); ++f) {
            const QString text = record.text(f);
            amounts::parse(record.trimmedView(f));
            dateKey(record.trimmedView(f));
            parseDateText(text);
        }
        // Only Incassi composes its line with an empty note label.
        const bool contact = kind != ArchiveKind::Incassi;
        lists::LineComposer(kind, contact ? QStringLiteral("Note") : QString()).line(record);
        const spreadsheet::Table& table = spreadsheet::table(kind);
        spreadsheet::RowCells cells(table);
        QBuffer html, xlsx;
        html.open(QIODevice::WriteOnly);
        xlsx.open(QIODevice::WriteOnly);
        spreadsheet::HtmlSheet sheet(html, table);
        spreadsheet::XlsxSheet book(xlsx, table);
        // The same row goes through both writers, each called in the order begin, row, end, into a
        // buffer of its own.
        for (spreadsheet::SheetWriter* w :
             {static_cast<spreadsheet::SheetWriter*>(&sheet), static_cast<spreadsheet::SheetWriter*>(&book)}) {
            w->begin();
            w->row(cells.of(record));
            w->end();
        }
    }
    return 0;
}
