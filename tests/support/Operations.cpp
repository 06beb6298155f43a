/*
 * Makes a blank record of the register's layout for each Operation, fills its date, party, code
 * and due, and appends them all in one call.
 */
#include "support/Operations.h"

#include "core/archive/RecordActions.h"

namespace tallivo::test {

void appendOperations(const ProgramFolder& folder, ArchiveKind kind, const std::vector<Operation>& operations) {
    std::vector<Record> records;
    for (const Operation& o : operations) {
        Record r(archiveInfo(kind).layout);
        r.setText(u"Data", o.date);
        // The party is set by its position, 2, not by a field name, for every kind alike.
        r.setText(2, o.party);
        r.setText(u"Codice", o.code);
        r.setText(u"Dovuto", o.due);
        records.push_back(r);
    }
    appendRecords(folder, kind, records);
}

} // namespace tallivo::test
