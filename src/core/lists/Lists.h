#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "core/lists/Lines.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tallivo {

// The lists that print their lines: a search, the cards to re-contact, the accounts to settle.
enum class ListKind { Search, Recontact, OpenBalance };

} // namespace tallivo

namespace tallivo::lists {

// The record fields a search window offers as criteria, in their order (the Enter order of the window).
const QStringList& searchFields(ArchiveKind kind);

// The criteria of a search: record field and text as typed.
using Criteria = std::vector<std::pair<QString, QString>>;

// Which records a list window shows.
class Selection {
public:
    // Every criterion in use (its text, trimmed, not empty) occurs in its field, the letters A to Z
    // without regard to case; a criterion not in use counts for nothing. No criterion in use: every record.
    static Selection search(const RecordLayout& layout, const Criteria& criteria);
    // The records whose flag field is exactly "Sì".
    static Selection flagged(const RecordLayout& layout, const QString& flagField);

    bool selects(const Record& record) const;
    // The fields it looks at.
    std::vector<int> fields() const;
    // Whether some records may be left out.
    bool narrows() const { return m_flag >= 0 || !m_criteria.empty(); }

private:
    std::vector<std::pair<int, QString>> m_criteria; // field index, lower-cased text
    int m_flag = -1;
    mutable QString m_scratch; // a field's text, decoded and folded without a string of its own
};

struct FillResult {
    Lines entries;
    // The ArchiveError that stopped the reading part-way; the entries read before it stay.
    std::exception_ptr failure;
    // The progress function said stop: the entries are those read until then.
    bool stopped = false;
};

// Told the records read and the records in all, now and then while an archive is read; false stops the
// reading.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Reads the archive once, from the first record to the last, and lists the selected records with their
// lines, sorted in the contact order when `sorted`, otherwise in file order. `progress`, when given, is told
// before the first record and every few thousand.
FillResult fill(const ProgramFolder& folder, ArchiveKind kind, const Selection& selection, const LineComposer& composer,
                bool sorted, const Progress& progress = {});

// Reads the archive once, in file order, under one shared lock, and hands each selected record's line and number to
// `line` as it is read, keeping none: the lines of a million records in the memory of one. `line` returns false to
// stop the reading. Throws ArchiveError; the lines handed before it stay handed.
void forEachLine(const ProgramFolder& folder, ArchiveKind kind, const Selection& selection,
                 const LineComposer& composer, const std::function<bool(const ListEntry&)>& line);

// The line after a "Trova" with `key` (the find box's text), from the line `current` (-1: none) of
// `lines`, the last key `lastKey`. Nothing when no line holds the key.
// `progress`, when given, hears of the lines tested and of all the lines now and then; false stops the search, which
// then finds nothing.
std::optional<int> findNext(const Lines& lines, int current, const QString& key, const QString& lastKey,
                            const Progress& progress = {});

// The record of a list line, read again; nothing when it no longer gives that line (another copy saved
// it meanwhile). Throws ArchiveError.
std::optional<Record> recordOfLine(const ProgramFolder& folder, ArchiveKind kind, const LineComposer& composer,
                                   const ListEntry& entry);

// "Il presente riepilogo contiene N schede."
QString countSentence(qint64 lines);

} // namespace tallivo::lists
