#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>

namespace tallivo {

// The record actions every window, tallivo-cli and the tests share, each one access cycle. Failures
// throw ArchiveError.

struct Reading {
    qint64 count = 0;             // records in the archive
    std::optional<Record> record; // the record read, if any
    qint64 number = 0;            // its 1-based number
};

// Reads the record at the 0-based index that `choose` picks from the number of records, if it picks one.
Reading readChosen(const ProgramFolder& folder, ArchiveKind kind,
                   const std::function<std::optional<qint64>(qint64 count)>& choose);

// Reads record `number` (1-based); a number outside the archive is an ArchiveError.
Record readRecord(const ProgramFolder& folder, ArchiveKind kind, qint64 number);

// Writes `record` over record `number`, or appends it when `number` is 0; returns its number.
qint64 storeRecord(const ProgramFolder& folder, ArchiveKind kind, const Record& record, qint64 number);

struct AppendedRange {
    qint64 first = 0; // 0 when nothing was appended
    qint64 last = 0;
};

// Appends every record that `next` yields (it returns false when there are no more) under one
// exclusive lock, all or nothing: when a write fails or `next` throws, the file is cut back to the
// records it held before and the exception goes on. A rollback journal beside the archive lets a signal,
// a kill or a power cut in the middle be undone too (at once, or at the next access).
AppendedRange appendRecords(const ProgramFolder& folder, ArchiveKind kind, const std::function<bool(Record&)>& next);
AppendedRange appendRecords(const ProgramFolder& folder, ArchiveKind kind, std::span<const Record> records);

// Opens the archive (creating it when missing) and closes it: tells early whether it can be reached.
void touchArchive(const ProgramFolder& folder, ArchiveKind kind);

// The navigation commands of a card.
enum class Step { First, Previous, Next, Last };

struct StepResult {
    enum class Outcome {
        Shown,   // `record` is to be shown as `number`
        Empty,   // the archive holds no card: the empty-archive notice
        Nothing, // already at that end: nothing happens, nothing is said
    };
    Outcome outcome = Outcome::Nothing;
    std::optional<Record> record;
    qint64 number = 0;
    bool clearPosition = false; // Next on an empty archive also forgets the number shown
};

// One navigation step from the card whose lblPosizione shows `position` (empty on a blank card).
StepResult step(const ProgramFolder& folder, ArchiveKind kind, Step step, const QString& position);

} // namespace tallivo
