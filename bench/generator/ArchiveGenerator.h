#pragma once

#include "core/archive/Archive.h"

#include <QtGlobal>

namespace tallivo::gen {

struct Counts {
    qint64 clienti = 0;
    qint64 fornitori = 0;
    qint64 incassi = 0;
    qint64 pagamenti = 0;
};

// Appends realistic records to the archives of a program folder, one access cycle per archive: clients,
// suppliers, then receipts and payments that name the folder's clients and suppliers by name and codice
// fiscale. The same seed over the same starting archives writes the same bytes; a batch appended to an
// archive continues it with records of its own, not a copy of the first batch. Throws ArchiveError.
void generateArchives(const ProgramFolder& folder, const Counts& counts, quint64 seed);

} // namespace tallivo::gen
