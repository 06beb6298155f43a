#pragma once

#include "core/archive/ArchiveError.h"
#include "core/base/DateText.h"
#include "core/base/Text.h"
#include "core/rules/Amounts.h"
#include "core/statements/Statement.h"

#include <vector>

namespace tallivo::statements {

// How often a reading tells its progress, in records.
constexpr qint64 kProgressEvery = 4096;

// The statement's reading of a register, shared by every query that must agree with the statement to the cent:
// one pass under the register's lock, the same filters, the same conversions, the same records left out.
// `looked` are the fields the caller reads of a selected record beyond those the query itself looks at. `begin`
// is told the count of records; `each` every selected operation with its number, its date as yyyymmdd and its
// amount due; `going` the records read and the count every few thousand records, and it may stop the reading by
// returning false. The unreadable records and a failure go into `s`. Returns false when `going` stopped it.
template <class Begin, class Each, class Going>
bool readOperations(const ProgramFolder& folder, const Query& query, std::vector<int> looked, Statement& s, Begin begin,
                    Each each, Going going) {
    s.kind = query.kind;
    const RecordLayout& layout = archiveInfo(query.kind).layout;
    const int party = 2, code = layout.indexOf(u"Codice"), date = layout.indexOf(u"Data"),
              due = layout.indexOf(u"Dovuto");
    // A filter of blanks only is not in use and counts for nothing.
    const QString partyFilter = trimmed(query.party).isEmpty() ? QString() : lists::lowerAZ(query.party);
    const QString codeFilter = trimmed(query.code).isEmpty() ? QString() : lists::lowerAZ(query.code);
    const int from = dateKey(parseDateText(query.start)), to = dateKey(parseDateText(query.end));
    bool whole = true;
    try {
        withArchive(folder, query.kind, Access::Read, [&](RecordFile& file) {
            Record record(layout);
            looked.insert(looked.end(), {party, code, date, due});
            file.lookAhead(layout, looked);
            begin(file.count());
            while (!file.atEnd()) {
                if (file.position() % kProgressEvery == 0 && !going(file.position(), file.count())) {
                    whole = false;
                    return;
                }
                file.readTransient(record);
                if (!partyFilter.isEmpty() && !lists::lowerAZ(record.text(party)).contains(partyFilter))
                    continue;
                if (!codeFilter.isEmpty() && !lists::lowerAZ(record.text(code)).contains(codeFilter))
                    continue;
                // Dates and amounts are read from the stored bytes: the query looks at every record.
                const QByteArrayView amount = record.trimmedView(due);
                if (amount.isEmpty())
                    continue;
                // In the query's own order: the date first, then the period, then the amount. A record is
                // named as unreadable only when it would otherwise have been in the statement.
                const int when = dateKey(record.trimmedView(date));
                if (when == 0) {
                    s.unreadable.push_back(file.position());
                    continue;
                }
                if (when < from || when > to)
                    continue;
                const std::optional<double> value = amounts::parse(amount);
                if (!value) {
                    s.unreadable.push_back(file.position());
                    continue;
                }
                each(file.position(), record, when, *value);
            }
        });
    } catch (const ArchiveError&) {
        s.failure = std::current_exception();
    }
    return whole;
}

} // namespace tallivo::statements
