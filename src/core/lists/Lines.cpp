/*
 * Turns records into the fixed-width lines of the lists and statements, and holds many such lines
 * compactly. LineComposer builds, from each archive kind's column table, a list of label, field
 * and width, and writes a line into a string allocated at its final length. For each appended
 * record, Lines keeps the trimmed field bytes, each behind a length byte, in one shared byte
 * array, with row starts and record numbers in parallel vectors. It asks its composer for the text
 * only when a line is read.
 */
#include "core/lists/Lines.h"

#include "core/base/Windows1252.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <sys/mman.h>

namespace tallivo::lists {
namespace {

// Counts the madvise calls made by reserve, read back by Lines::largePageAdvice.
std::atomic<quint64> g_largePageAdvice{0};

// The rows of a long list take tens of megabytes, filled once from start to end: in the system's large pages
// they cost one fault every 2 MB instead of one every 4 KB, and fewer misses of the address cache when read.
template <class T> void preferLargePages(const T* data, std::size_t count) {
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end down to 2 MB boundaries, so only whole large pages
    // inside the buffer are advised: 5 MB from 0x1F0000 gives 0x200000 to 0x600000, 4 MB. A buffer
    // that spans no whole aligned 2 MB is left alone and not counted.
    const std::uintptr_t from = (start + kLarge - 1) & ~(kLarge - 1), to = (start + count * sizeof(T)) & ~(kLarge - 1);
    if (to > from) {
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // only advice: nothing to do if refused
        ++g_largePageAdvice;
    }
}

char16_t foldAZ(char16_t c) {
    // Only ASCII a to z is folded to upper case; accented letters keep their own codes.
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

struct ColumnSpec {
    const char16_t* label;
    const char* field; // nullptr: the closing field the caller names
    int width;         // -1: the whole text
};

// The lines of the lists and statements. The payments line gives the supplier 28 columns where the client
// has 30: both lines are as wide.
std::vector<ColumnSpec> columnsOf(ArchiveKind kind) {
    switch (kind) {
    case ArchiveKind::Clienti:
        return {{u"", "Cliente", 26},
                {u"  Tel. ", "Recapito", 15},
                {u"  Servizi: ", "Servizi", 30},
                {u"  Città: ", "ComuneRes", 26},
                {u"  ", nullptr, -1}};
    case ArchiveKind::Fornitori:
        return {{u"", "Ditta", 30}, {u"  ", "Titolare", 30}, {u"  Tel. ", "Recapito", 20}, {u"  ", nullptr, -1}};
    case ArchiveKind::Incassi:
    case ArchiveKind::Pagamenti:
        break;
    }
    // The two operation lines differ only in the fourth column: "  Fornitore: " (13 characters)
    // with width 28 against "  Cliente: " (11) with width 30, 41 either way.
    const bool payments = kind == ArchiveKind::Pagamenti;
    return {{u"Data: ", "Data", 10},
            {u"  Cod. ", "Codice", 26},
            {u"  ", "Servizi", 45},
            {payments ? u"  Fornitore: " : u"  Cliente: ", payments ? "Fornitore" : "Cliente", payments ? 28 : 30},
            {u"  Tot. € ", "Dovuto", -1}};
}

QString fieldOf(const ColumnSpec& spec, const QString& closingField) {
    return spec.field ? QString::fromLatin1(spec.field) : closingField;
}

} // namespace

LineComposer::LineComposer(ArchiveKind kind, const QString& closingField) : m_layout(&archiveInfo(kind).layout) {
    const RecordLayout& layout = *m_layout;
    for (const ColumnSpec& spec : columnsOf(kind)) {
        const QString name = fieldOf(spec, closingField);
        const int field = layout.indexOf(name);
        if (field < 0)
            throw std::invalid_argument("line field missing from " + layout.name().toStdString() + ": " +
                                        name.toStdString());
        const QStringView label(spec.label);
        m_columns.push_back({label, field, spec.width});
        // A whole-text column adds its label but no width: the supplier line fixes 11 label
        // characters and 80 of width, so its closing field starts at 91.
        m_fixedLength += label.size() + std::max(spec.width, 0);
    }
    // The composing paths hold the texts in arrays of kMostColumns, so a longer table is refused
    // here.
    if (m_columns.size() > kMostColumns)
        throw std::invalid_argument("a line of more columns than a composer takes");
}

std::vector<int> LineComposer::fields() const {
    std::vector<int> out;
    for (const Column& c : m_columns)
        out.push_back(c.field);
    return out;
}

QString LineComposer::line(const Record& record) const {
    std::array<QByteArrayView, kMostColumns> texts;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        texts[i] = record.trimmedView(m_columns[i].field);
    return line(texts.data());
}

std::vector<int> LineComposer::rooms() const {
    std::vector<int> out;
    for (const Column& c : m_columns) {
        const int capacity = m_layout->capacity(c.field);
        // A field is stored and shown no longer than its capacity or its column's width, whichever
        // is less; a whole-text column gets the capacity.
        out.push_back(c.width >= 0 ? std::min(capacity, c.width) : capacity);
    }
    return out;
}

// The line is written into a string made once at its final length: the lists and statements compose a line
// for every record of an archive.
QString LineComposer::line(const QByteArrayView* texts) const {
    // Each byte decodes to one character, so the length is the fixed part plus the bytes of the
    // whole-text columns.
    qsizetype length = m_fixedLength;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].width < 0)
            length += texts[i].size();
    QString line(length, Qt::Uninitialized);
    QChar* at = line.data();
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        at = std::copy(c.label.begin(), c.label.end(), at);
        const QByteArrayView bytes = texts[i];
        // A text longer than the width is cut and a shorter one padded: at width 26, 30 bytes show
        // 26, and 10 bytes show 10 plus 16 blanks. A whole-text column (-1) is never padded.
        const qsizetype shown = c.width >= 0 ? std::min<qsizetype>(bytes.size(), c.width) : bytes.size();
        cp1252::decodeInto(bytes.data(), shown, at);
        at += shown;
        for (qsizetype j = shown; j < c.width; ++j)
            *at++ = QLatin1Char(' ');
    }
    return line;
}

Lines::Lines(const LineComposer& composer)
    : m_composer(composer), m_fields(composer.fields()), m_rooms(composer.rooms()) {
    // Each field takes at most one length byte plus its room, which sizes what reserve asks for.
    for (const int room : m_rooms)
        m_mostPerRow += 1 + room;
}

quint64 Lines::largePageAdvice() {
    return g_largePageAdvice.load();
}

void Lines::reserve(qint64 count) {
    m_texts.reserve(count * m_mostPerRow);
    m_starts.reserve(std::size_t(count));
    m_numbers.reserve(std::size_t(count));
    // Advice is asked for each buffer once it has its reserved capacity.
    preferLargePages(m_texts.constData(), std::size_t(m_texts.capacity()));
    preferLargePages(m_starts.data(), m_starts.capacity());
    preferLargePages(m_numbers.data(), m_numbers.capacity());
}

void Lines::append(const Record& record, qint64 number) {
    std::array<QByteArrayView, LineComposer::kMostColumns> texts;
    qsizetype bytes = 0;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const QByteArrayView text = record.trimmedView(m_fields[i]);
        // Texts are cut to their room here, so nothing is kept that the composed line would not
        // show.
        texts[i] = text.first(std::min<qsizetype>(text.size(), m_rooms[i]));
        bytes += 1 + texts[i].size();
    }
    // The row's room taken once, then filled in place.
    const qsizetype at = m_texts.size();
    m_texts.resize(at + bytes);
    char* slot = m_texts.data() + at;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        *slot++ = char(texts[i].size());
        std::memcpy(slot, texts[i].data(), size_t(texts[i].size()));
        slot += texts[i].size();
    }
    m_starts.push_back(at);
    m_numbers.push_back(number);
    if (!m_fields.empty())
        m_longest = std::max(m_longest, m_composer.lengthWith(texts[m_fields.size() - 1].size()));
}

QString Lines::line(std::size_t i) const {
    std::array<QByteArrayView, LineComposer::kMostColumns> texts;
    const char* at = m_texts.constData() + m_starts[i];
    for (std::size_t f = 0; f < m_fields.size(); ++f) {
        const auto length = static_cast<unsigned char>(*at);
        texts[f] = QByteArrayView(at + 1, length);
        at += 1 + length;
    }
    return m_composer.line(texts.data());
}

void Lines::sortInContactOrder() {
    // Each line is composed once here, rather than twice for every comparison of the sort.
    std::vector<QString> shown;
    shown.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        shown.push_back(line(i));
    std::vector<std::size_t> order(size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A stable sort keeps lines that compare equal in the order they were appended.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return contactOrder(shown[a], shown[b]); });
    Lines sorted(m_composer);
    sorted.m_texts.reserve(m_texts.size());
    for (const std::size_t i : order) {
        const qint64 from = m_starts[i];
        // A row ends where the next begins, and the last at the end of the buffer; its bytes are
        // copied as stored, lengths included.
        const qint64 to = i + 1 < size() ? m_starts[i + 1] : m_texts.size();
        sorted.m_starts.push_back(sorted.m_texts.size());
        sorted.m_texts.append(m_texts.constData() + from, to - from);
        sorted.m_numbers.push_back(m_numbers[i]);
    }
    sorted.m_longest = m_longest;
    *this = std::move(sorted);
}

QString lowerAZ(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + 32));
    }
    return out;
}

bool contactOrder(const QString& a, const QString& b) {
    // Letters fold to upper case before comparing, so "Alice" comes before "bob", a prefix comes
    // before its longer text, and "_" (0x5F) comes after "z", which compares as "Z" (0x5A).
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](QChar x, QChar y) { return foldAZ(x.unicode()) < foldAZ(y.unicode()); });
}

} // namespace tallivo::lists
