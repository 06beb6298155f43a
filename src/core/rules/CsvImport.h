#pragma once

#include "core/archive/Archive.h"

#include <QString>

#include <functional>

namespace tallivo {

struct ImportResult {
    enum class Status {
        Done,
        Rejected,   // a row breaks a rule: nothing written
        BadHeader,  // the header names no field of the archive, or one twice
        Unreadable, // the file is missing, not a regular file or cannot be read
    };
    Status status = Status::Done;
    QString message;  // why the input was refused, in Italian
    qint64 first = 0; // numbers of the first and last record appended; 0 when none
    qint64 last = 0;
};

// Appends the rows of a UTF-8 CSV file (header of record field names) to the archive, each stored by
// the save rules of the archive's card. The file is streamed twice: every row is checked first, then
// all are appended under one lock, all or nothing. Throws ArchiveError when the archive cannot be
// written; the archive is then as it was.
// `afterCheck` runs between the two passes (tests change the file there).
ImportResult importCsv(const ProgramFolder& folder, ArchiveKind kind, const QString& csvPath,
                       const std::function<void()>& afterCheck = {});

} // namespace tallivo
