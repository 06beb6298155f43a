#pragma once

#include "core/archive/Archive.h"

#include <QString>

namespace tallivo {

struct ImportResult {
    enum class Status { Done, Rejected, BadHeader, Unsupported };
    Status status = Status::Done;
    QString message;  // why the input was refused, in Italian
    qint64 first = 0; // numbers of the first and last record appended
    qint64 last = 0;
};

// Checks every row of a CSV text (header of record field names) by the rules of the archive's card,
// then appends all rows in one access cycle; nothing is written unless every row is sound.
// Throws ArchiveError when the archive cannot be written.
ImportResult importCsv(const ProgramFolder& folder, ArchiveKind kind, const QString& csvText);

} // namespace tallivo
