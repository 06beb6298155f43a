#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"

#include <QString>

#include <vector>

namespace tallivo::lists {

// Composes the fixed-width line of a record from one table of columns, each a label followed by a field as
// text, filled with blanks and cut to its width; the last field of a line is shown whole. The client or
// supplier line closes with the field the caller names; the operation line has a payments form.
class LineComposer {
public:
    // `closingField`: "Note" or "Questioni" for the contact lines; unused for the operation lines. A field
    // the layout does not hold (a contact line without its closing field among them) is refused with
    // std::invalid_argument, never read.
    explicit LineComposer(ArchiveKind kind, const QString& closingField = QString());
    QString line(const Record& record) const;
    // The same line from the texts of its fields, trimmed, in its order: one for each of `fields()`.
    QString line(const QByteArrayView* texts) const;
    static constexpr std::size_t kMostColumns = 8;
    // The fields of its layout the line shows.
    std::vector<int> fields() const;

    // The names of the fields the line shows, in its order, and how many characters of each it shows (-1: the
    // whole text).
    static QStringList fieldNames(ArchiveKind kind, const QString& closingField = QString());
    static std::vector<int> fieldWidths(ArchiveKind kind);

private:
    struct Column {
        QStringView label;
        int field; // in the composer's layout
        int width; // -1: the whole text, unpadded
    };
    std::vector<Column> m_columns;
    qsizetype m_fixedLength = 0; // labels and widths: the line's length but for the last field's text
};

// Letters a to z lower-cased, every other character as it is.
QString lowerAZ(const QString& text);

// The order of the contact lists: ascending, the letters A to Z without regard to case, every other
// character by its code.
bool contactOrder(const QString& a, const QString& b);

} // namespace tallivo::lists
