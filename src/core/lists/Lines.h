#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"

#include <QString>

#include <vector>

namespace tallivo::lists {

// Composes the fixed-width line of a record, each column the field as text followed by blanks and cut to
// its width: the client or supplier line with its closing field, or the
// operation line (its payments form for the payments register).
class LineComposer {
public:
    // `closingField`: "Note" or "Questioni" for the contact lines; unused for the operation lines.
    LineComposer(ArchiveKind kind, const QString& closingField = QString());
    // The same line from records of another layout that holds the fields the line shows, by their names.
    LineComposer(ArchiveKind kind, const RecordLayout& layout, const QString& closingField = QString());
    QString line(const Record& record) const;

private:
    ArchiveKind m_kind;
    std::vector<int> m_fields; // the fields the line shows, in its order
};

// Letters a to z lower-cased, every other character as it is.
QString lowerAZ(const QString& text);

// The order of the contact lists: ascending, the letters A to Z without regard to case, every other
// character by its code.
bool contactOrder(const QString& a, const QString& b);

} // namespace tallivo::lists
