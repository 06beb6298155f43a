/*
 * Imports CSV rows into a card archive in two phases: every row is parsed, mapped through the
 * header to the layout's fields and checked against the card rules into memory, and only when all
 * pass are the records appended in one write access. The first failing check returns a refusal
 * with an Italian message naming the row and field, and nothing is written.
 */
#include "core/archive/Import.h"

#include "core/archive/CardRules.h"
#include "core/archive/Csv.h"
#include "core/archive/Record.h"
#include "core/archive/Text.h"
#include "core/archive/Windows1252.h"

#include <algorithm>
#include <vector>

namespace tallivo {
namespace {

ImportResult refuse(ImportResult::Status status, const QString& message) {
    ImportResult r;
    r.status = status;
    r.message = message;
    return r;
}

// Builds the per-cell message, such as "Riga 4, campo Email: ...", with the CSV line where the row
// begins.
QString at(int line, const QString& field, const QString& what) {
    return QStringLiteral("Riga %1, campo %2: %3").arg(line).arg(field, what);
}

} // namespace

ImportResult importCsv(const ProgramFolder& folder, ArchiveKind kind, const QString& csvText) {
    const ArchiveInfo& info = archiveInfo(kind);
    const CardRules& rules = cardRules(kind);
    // Operation registers are refused before the text is even parsed.
    if (kind == ArchiveKind::Incassi || kind == ArchiveKind::Pagamenti)
        return refuse(ImportResult::Status::Unsupported,
                      QStringLiteral("Attenzione: l'importazione nei registri delle operazioni non è disponibile."));

    const CsvDocument doc = parseCsv(csvText);
    if (doc.unterminatedQuoteLine)
        return refuse(ImportResult::Status::Rejected,
                      QStringLiteral("Riga %1: virgolette non chiuse.").arg(*doc.unterminatedQuoteLine));
    if (doc.rows.empty())
        return refuse(ImportResult::Status::BadHeader, QStringLiteral("Il file non contiene l'intestazione."));

    const CsvRow& header = doc.rows.front();
    std::vector<int> columns;
    // Maps each header column to a layout field index; columns may come in any order and need not
    // cover every field.
    for (const QString& raw : header.cells) {
        const QString name = trimmed(raw);
        const int field = info.layout.indexOf(name);
        if (field < 0)
            return refuse(
                ImportResult::Status::BadHeader,
                QStringLiteral("Intestazione: il campo \"%1\" non esiste nell'archivio %2.").arg(name, info.cliName));
        if (std::find(columns.begin(), columns.end(), field) != columns.end())
            return refuse(ImportResult::Status::BadHeader,
                          QStringLiteral("Intestazione: il campo \"%1\" è ripetuto.").arg(name));
        columns.push_back(field);
    }

    std::vector<Record> records;
    // doc.rows holds at least the header here, so the size minus one cannot wrap.
    records.reserve(doc.rows.size() - 1);
    for (std::size_t r = 1; r < doc.rows.size(); ++r) {
        const CsvRow& row = doc.rows[r];
        if (row.cells.size() != qsizetype(columns.size()))
            return refuse(ImportResult::Status::Rejected,
                          QStringLiteral("Riga %1: il numero dei valori (%2) non corrisponde all'intestazione (%3).")
                              .arg(row.line)
                              .arg(row.cells.size())
                              .arg(columns.size()));
        Record record(info.layout);
        // Flags start as No so that flag fields missing from the header still get a value.
        for (const QString& flag : rules.flagFields)
            record.setText(flag, kNo);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int field = columns[c];
            const QString& name = info.layout.fieldName(field);
            const QString value = trimmed(row.cells[qsizetype(c)]);
            if (!cp1252::canEncode(value))
                return refuse(ImportResult::Status::Rejected,
                              at(row.line, name, QStringLiteral("il testo contiene caratteri non ammessi.")));
            // Checked after the code page test, so each character here is one byte and the count
            // matches the field's byte capacity.
            if (value.size() > info.layout.capacity(field))
                return refuse(ImportResult::Status::Rejected,
                              at(row.line, name,
                                 QStringLiteral("il testo supera la capacità del campo (%1 caratteri).")
                                     .arg(info.layout.capacity(field))));
            if (rules.flagFields.contains(name)) {
                if (!value.isEmpty() && value != kYes && value != kNo)
                    return refuse(ImportResult::Status::Rejected,
                                  at(row.line, name, QStringLiteral("il valore deve essere \"Sì\", \"No\" o vuoto.")));
                // An empty flag cell is written as No, the same as an absent column.
                record.setText(field, value.isEmpty() ? kNo : value);
            } else {
                record.setText(field, value);
            }
        }
        // Checked after all cells are set, so it also covers fields the header leaves out.
        for (const RequiredField& req : rules.required)
            if (record.text(req.field).isEmpty())
                return refuse(ImportResult::Status::Rejected, at(row.line, req.field, req.warning));
        records.push_back(std::move(record));
    }

    ImportResult result;
    // Only a header: Done with first and last left at 0, and the archive is not opened.
    if (records.empty())
        return result;
    withArchive(folder, kind, Access::Write, [&](RecordFile& file) {
        const qint64 count = file.count();
        file.seek(count);
        for (const Record& record : records)
            file.write(record);
        // Records are numbered from 1: with 10 records already there, the first new one is 11.
        result.first = count + 1;
        result.last = file.position();
    });
    return result;
}

} // namespace tallivo
