#pragma once

#include "core/archive/Archive.h"

#include <QString>

#include <vector>

namespace tallivo::test {

// An operation of a register, by the fields the statements and the year's chart look at.
struct Operation {
    QString date;
    QString party; // the client or the supplier
    QString due;
    QString code = {};
};

// Appends the operations to the register of `kind`, in their order.
void appendOperations(const ProgramFolder& folder, ArchiveKind kind, const std::vector<Operation>& operations);

} // namespace tallivo::test
