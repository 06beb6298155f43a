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
    // A composer of no columns: every line empty.
    LineComposer() = default;
    // `closingField`: "Note" or "Questioni" for the contact lines; unused for the operation lines. A field
    // the layout does not hold (a contact line without its closing field among them) is refused with
    // std::invalid_argument, never read.
    explicit LineComposer(ArchiveKind kind, const QString& closingField = QString());
    QString line(const Record& record) const;
    // The same line from the texts of its fields, trimmed, in its order: one for each of `fields()`.
    QString line(const QByteArrayView* texts) const;
    static constexpr std::size_t kMostColumns = 8;
    // The fields of its layout the line shows, and how many bytes of each it shows at most.
    std::vector<int> fields() const;
    std::vector<int> rooms() const;
    // The line's length for a last field of `lastLength` characters.
    qsizetype lengthWith(qsizetype lastLength) const { return m_fixedLength + lastLength; }
    // Where the text of the closing field starts in every line: a print that goes on over further lines
    // indents them to there.
    qsizetype closingStart() const { return m_fixedLength; }

private:
    struct Column {
        QStringView label;
        int field; // in the composer's layout
        int width; // -1: the whole text, unpadded
    };
    std::vector<Column> m_columns;
    const RecordLayout* m_layout = nullptr;
    qsizetype m_fixedLength = 0; // labels and widths: the line's length but for the last field's text
};

// One line of a list and the number of the record it shows: a double-click opens that record.
struct ListEntry {
    QString line;
    qint64 number = 0;
};

// The lines of a list or a statement: for each record listed, its number and the texts of the fields its line
// shows (trimmed, cut to what the line shows, after a byte of their length), one after the other. A line is
// composed when it is asked for: a million lines keep a fraction of the memory and time their strings would.
class Lines {
public:
    Lines() = default;
    explicit Lines(const LineComposer& composer);

    // Room for `count` lines at once; memory not written to is never touched.
    void reserve(qint64 count);
    // How often a reservation asked for large pages (a list of some ten thousand lines and more), for the tests
    // that show the path runs.
    static quint64 largePageAdvice();
    void append(const Record& record, qint64 number);
    // In the order of the contact lists, lines alike keeping theirs.
    void sortInContactOrder();

    std::size_t size() const { return m_numbers.size(); }
    bool empty() const { return m_numbers.empty(); }
    qint64 number(std::size_t i) const { return m_numbers[i]; }
    QString line(std::size_t i) const;
    ListEntry operator[](std::size_t i) const { return {line(i), m_numbers[i]}; }
    // The characters of the longest line.
    qsizetype longest() const { return m_longest; }
    const LineComposer& composer() const { return m_composer; }

    // The entries in their order, each composed as it is reached.
    class Iterator {
    public:
        Iterator(const Lines* lines, std::size_t at) : m_lines(lines), m_at(at) {}
        ListEntry operator*() const { return (*m_lines)[m_at]; }
        Iterator& operator++() {
            ++m_at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

    private:
        const Lines* m_lines;
        std::size_t m_at;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    LineComposer m_composer;
    std::vector<int> m_fields, m_rooms;
    qsizetype m_mostPerRow = 0;
    QByteArray m_texts;
    std::vector<qint64> m_starts; // where each line's texts begin in m_texts
    std::vector<qint64> m_numbers;
    qsizetype m_longest = 0;
};

// Letters a to z lower-cased, every other character as it is.
QString lowerAZ(const QString& text);

// The order of the contact lists: ascending, the letters A to Z without regard to case, every other
// character by its code.
bool contactOrder(const QString& a, const QString& b);

} // namespace tallivo::lists
