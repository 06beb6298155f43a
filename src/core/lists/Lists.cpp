/*
 * Builds the lists and statements of an archive. A Selection chooses records either by a flag
 * field holding kYes or by case-folded texts that fields must contain. A sequential read collects
 * the chosen records into Lines, numbered by position from 1, or hands each composed line to a
 * callback. findNext searches the composed lines for a key, and recordOfLine reads back the record
 * a line names, checking that it still composes to that line.
 */
#include "core/lists/Lists.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/RecordActions.h"
#include "core/base/Text.h"
#include "core/base/Windows1252.h"
#include "core/rules/SaveRules.h"

#include <algorithm>

namespace tallivo::lists {

const QStringList& searchFields(ArchiveKind kind) {
    static const QStringList clients = {"Cliente", "ComuneRes", "PartitaIva", "CodFisc",   "Documento",
                                        "EnteRil", "Servizi",   "Tessera",    "Questioni", "Note"};
    static const QStringList suppliers = {"Ditta",     "Titolare", "PartitaIva", "CodFisc",   "IndirizzoRes",
                                          "ComuneRes", "Articoli", "Offerte",    "Questioni", "Note"};
    static const QStringList receipts = {"NumDoc",  "DataDoc",  "Data",   "Codice",  "Tipologia",
                                         "Servizi", "Dettagli", "Dovuto", "Cliente", "Note"};
    static const QStringList payments = {"NumDoc",  "DataDoc",  "Data",   "Codice",    "Tipologia",
                                         "Servizi", "Dettagli", "Dovuto", "Fornitore", "Note"};
    switch (kind) {
    case ArchiveKind::Clienti:
        return clients;
    case ArchiveKind::Fornitori:
        return suppliers;
    case ArchiveKind::Incassi:
        return receipts;
    case ArchiveKind::Pagamenti:
        break;
    }
    return payments;
}

Selection Selection::search(const RecordLayout& layout, const Criteria& criteria) {
    Selection s;
    for (const auto& [field, text] : criteria)
        if (!trimmed(text).isEmpty())
            s.m_criteria.emplace_back(layout.indexOf(field), lowerAZ(text));
    return s;
}

Selection Selection::flagged(const RecordLayout& layout, const QString& flagField) {
    Selection s;
    s.m_flag = layout.indexOf(flagField);
    return s;
}

std::vector<int> Selection::fields() const {
    std::vector<int> out;
    if (m_flag >= 0)
        out.push_back(m_flag);
    for (const auto& criterion : m_criteria)
        out.push_back(criterion.first);
    return out;
}

bool Selection::selects(const Record& record) const {
    // A flagged selection tests the flag alone. A search needs all its criteria to hold, and a
    // search with none selects every record.
    if (m_flag >= 0)
        return record.text(m_flag) == kYes;
    for (const auto& [field, text] : m_criteria) {
        const QByteArrayView bytes = record.trimmedView(field);
        // The scratch buffer is reused from record to record, one character per byte of the
        // trimmed field.
        m_scratch.resize(bytes.size());
        QChar* chars = m_scratch.data();
        cp1252::decodeInto(bytes.data(), bytes.size(), chars);
        // Only A to Z is lowered, so an accented capital still has to match as typed.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (chars[i].unicode() >= u'A' && chars[i].unicode() <= u'Z')
                chars[i] = QChar(char16_t(chars[i].unicode() + 32));
        if (!QStringView(m_scratch).contains(text))
            return false;
    }
    return true;
}

FillResult fill(const ProgramFolder& folder, ArchiveKind kind, const Selection& selection, const LineComposer& composer,
                bool sorted, const Progress& progress) {
    FillResult result;
    constexpr qint64 kProgressEvery = 4096;
    try {
        withArchive(folder, kind, Access::Read, [&](RecordFile& file) {
            Record record(archiveInfo(kind).layout);
            std::vector<int> looked = selection.fields();
            if (!selection.narrows()) {
                const std::vector<int> shown = composer.fields();
                looked.insert(looked.end(), shown.begin(), shown.end());
            }
            file.lookAhead(record.layout(), looked);
            result.entries = Lines(composer);
            // Room for every record only when every record will be listed; a search keeps what it finds.
            if (!selection.narrows())
                result.entries.reserve(file.count());
            while (!file.atEnd()) {
                // The check comes before a read whenever the position is a multiple of 4096. If
                // progress returns false, the lines read so far are kept and the sort is skipped.
                if (progress && file.position() % kProgressEvery == 0 && !progress(file.position(), file.count())) {
                    result.stopped = true;
                    return;
                }
                file.readTransient(record);
                if (selection.selects(record))
                    result.entries.append(record, file.position());
            }
        });
    } catch (const ArchiveError&) {
        // An archive error keeps the lines gathered before it and is passed on in the result;
        // other exceptions leave the function, and a list cut short by a failure is still sorted.
        result.failure = std::current_exception();
    }
    if (sorted && !result.stopped)
        result.entries.sortInContactOrder();
    return result;
}

void forEachLine(const ProgramFolder& folder, ArchiveKind kind, const Selection& selection,
                 const LineComposer& composer, const std::function<bool(const ListEntry&)>& line) {
    withArchive(folder, kind, Access::Read, [&](RecordFile& file) {
        Record record(archiveInfo(kind).layout);
        std::vector<int> looked = selection.fields();
        const std::vector<int> shown = composer.fields();
        // Every selected line is composed here, so the shown fields are always looked ahead.
        looked.insert(looked.end(), shown.begin(), shown.end());
        file.lookAhead(record.layout(), looked);
        ListEntry entry;
        while (!file.atEnd()) {
            file.readTransient(record);
            if (!selection.selects(record))
                continue;
            entry.line = composer.line(record);
            entry.number = file.position();
            if (!line(entry))
                return;
        }
    });
}

std::optional<int> findNext(const Lines& lines, int current, const QString& key, const QString& lastKey,
                            const Progress& progress) {
    const int count = int(lines.size());
    if (count == 0 || key.isEmpty())
        return std::nullopt;
    const QString wanted = lowerAZ(key);
    // A current line outside the list counts as the first.
    if (current < 0 || current >= count)
        current = 0;
    // A new key starts at the top and tests the first line first; the same key again goes on after the
    // current line and tests it last.
    const int start = wanted == lastKey ? current + 1 : 0;
    constexpr int kReportEvery = 1 << 14;
    for (int i = 0; i < count; ++i) {
        // Progress is reported every 16384 lines; a stop returns nothing, as if no line matched.
        if (progress && i % kReportEvery == kReportEvery - 1 && !progress(i, count))
            return std::nullopt;
        const int at = (start + i) % count;
        if (lowerAZ(lines.line(std::size_t(at))).contains(wanted))
            return at;
    }
    return std::nullopt;
}

std::optional<Record> recordOfLine(const ProgramFolder& folder, ArchiveKind kind, const LineComposer& composer,
                                   const ListEntry& entry) {
    const Reading reading = readChosen(folder, kind, [&](qint64 count) -> std::optional<qint64> {
        // Numbers count from 1; a number outside 1 to the archive's count chooses no record.
        if (entry.number >= 1 && entry.number <= count)
            return entry.number - 1;
        return std::nullopt;
    });
    // A record that no longer composes to the listed line, trimmed on both sides, is not returned,
    // so a stale list opens nothing rather than another record.
    if (!reading.record || trimmed(composer.line(*reading.record)) != trimmed(entry.line))
        return std::nullopt;
    return reading.record;
}

QString countSentence(qint64 lines) {
    return QStringLiteral("Il presente riepilogo contiene %1 schede.").arg(lines);
}

} // namespace tallivo::lists
