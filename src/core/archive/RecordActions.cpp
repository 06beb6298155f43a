/*
 * Each action runs inside one withArchive call, so it is one open, lock and close of the archive.
 * Reads go through readChosen, whose `choose` picks an index only once the record count is known
 * under that same access. Writers call folder.beforeWrite first. appendRecords brackets its writes
 * with beginAppend and commitAppend, and rolls back on any exception.
 */
#include "core/archive/RecordActions.h"

#include "core/base/Text.h"

#include <cerrno>

namespace tallivo {

Reading readChosen(const ProgramFolder& folder, ArchiveKind kind,
                   const std::function<std::optional<qint64>(qint64 count)>& choose) {
    return withArchive(folder, kind, Access::Read, [&](RecordFile& file) {
        Reading reading;
        reading.count = file.count();
        if (const std::optional<qint64> index = choose(reading.count)) {
            Record record(archiveInfo(kind).layout);
            // seek accepts 0 to count, and read then fails on index == count, so an index outside
            // the archive always ends in an ArchiveError.
            file.seek(*index);
            file.read(record);
            reading.record = std::move(record);
            // After the read the position is index + 1, which is the 1-based number of the record
            // just read.
            reading.number = file.position();
        }
        return reading;
    });
}

Record readRecord(const ProgramFolder& folder, ArchiveKind kind, qint64 number) {
    // The chooser always returns a value, so `record` is set whenever no exception was thrown.
    return *readChosen(folder, kind, [number](qint64) { return number - 1; }).record;
}

qint64 storeRecord(const ProgramFolder& folder, ArchiveKind kind, const Record& record, qint64 number) {
    folder.beforeWrite();
    return withArchive(folder, kind, Access::Write, [&](RecordFile& file) {
        // For example, number 3 rewrites index 2 and returns 3, while number 0 seeks to count and
        // appends.
        file.seek(number > 0 ? number - 1 : file.count());
        file.write(record);
        return file.position();
    });
}

AppendedRange appendRecords(const ProgramFolder& folder, ArchiveKind kind, const std::function<bool(Record&)>& next) {
    folder.beforeWrite();
    return withArchive(folder, kind, Access::Write, [&](RecordFile& file) {
        const qint64 before = file.count();
        AppendedRange range;
        file.beginAppend();
        try {
            file.seek(before);
            Record record(archiveInfo(kind).layout);
            while (next(record)) {
                file.write(record);
                // Cleared so that fields `next` leaves unset do not carry over from the previous
                // record.
                record.clear();
            }
            file.commitAppend();
        } catch (...) {
            file.rollbackAppend();
            throw;
        }
        if (file.position() > before) {
            // For example, 5 records before and 3 written give first 6 and last 8.
            range.first = before + 1;
            range.last = file.position();
        }
        return range;
    });
}

AppendedRange appendRecords(const ProgramFolder& folder, ArchiveKind kind, std::span<const Record> records) {
    std::size_t i = 0;
    return appendRecords(folder, kind, [&](Record& out) {
        if (i == records.size())
            return false;
        out = records[i++];
        return true;
    });
}

void touchArchive(const ProgramFolder& folder, ArchiveKind kind) {
    withArchive(folder, kind, Access::Read, [](RecordFile&) {});
}

StepResult step(const ProgramFolder& folder, ArchiveKind kind, Step step, const QString& position) {
    const qint64 shown = trimmed(position).toLongLong(); // 0 on a blank card
    // Previous on the first card does nothing and does not even look at the archive.
    if (step == Step::Previous && position == QLatin1String("1"))
        return {};
    const Reading reading = readChosen(folder, kind, [&](qint64 count) -> std::optional<qint64> {
        if (count == 0)
            return std::nullopt;
        switch (step) {
        case Step::First:
            return 0;
        case Step::Last:
            return count - 1;
        case Step::Next:
            // For example, shown 3 of 5 picks index 3, which is record 4.
            if (shown < count)
                return shown;
            return std::nullopt; // the last card is shown
        case Step::Previous:
            // Shown 5 picks index 3, which is record 4. A blank card (0) goes to the first record.
            return shown == 0 ? 0 : shown - 2;
        }
        return std::nullopt;
    });
    StepResult result;
    // If records exist but none was chosen (Next past the end), the result stays Nothing.
    if (reading.count == 0) {
        result.outcome = StepResult::Outcome::Empty;
        result.clearPosition = step == Step::Next;
    } else if (reading.record) {
        result.outcome = StepResult::Outcome::Shown;
        result.record = reading.record;
        result.number = reading.number;
    }
    return result;
}

} // namespace tallivo
