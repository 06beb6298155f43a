/*
 * Holds an INI text as a vector of lines, each with its own break and a cached classification, so
 * that bytes() gives back exactly the input. Edits change or insert single lines and classify only
 * those again, keeping the cache in step with the text. A section ends at the next header, so keys
 * standing before the first header are never found.
 */
#include "core/base/IniFile.h"

namespace tallivo {

namespace {

// Only spaces and tabs count: line breaks never reach here, since lines are split on them first.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView stripBlanks(QByteArrayView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.sliced(b, e - b);
}

constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";

// Returns one of three static views, so a Line's end never points into the bytes it was read from;
// anything but CRLF or LF is the lone CR.
QByteArrayView lineBreakOf(QByteArrayView found) {
    static constexpr QByteArrayView kCrLf = "\r\n", kLf = "\n", kCr = "\r";
    return found == kCrLf ? kCrLf : found == kLf ? kLf : kCr;
}

} // namespace

IniFile::IniFile(const QByteArray& bytes) {
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        // A CR followed by LF is one break: in "a\r\nb" the line "a" takes "\r\n", i moves onto
        // the LF and the next line starts at 3.
        const qsizetype breakSize = (c == '\r' && i + 1 < size && data[i + 1] == '\n') ? 2 : 1;
        m_lines.push_back({QByteArray(data + start, i - start), lineBreakOf(QByteArrayView(data + i, breakSize))});
        i += breakSize - 1;
        start = i + 1;
    }
    // Text after the last break is a line with no break; an empty input gives no lines.
    if (start < size)
        m_lines.push_back({QByteArray(data + start, size - start), {}});
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i)
        classify(i);
}

QByteArrayView IniFile::content(qsizetype i) const {
    const QByteArrayView text = m_lines[size_t(i)].text;
    return i == 0 && text.startsWith(kByteOrderMark) ? text.sliced(kByteOrderMark.size()) : text;
}

QLatin1StringView IniFile::name(const Line& line) const {
    return QLatin1StringView(line.text.constData() + line.nameAt, line.nameSize);
}

void IniFile::classify(qsizetype i) {
    Line& l = m_lines[size_t(i)];
    const QByteArrayView text = content(i);
    const auto place = [&](QByteArrayView name) {
        // Offsets count from the start of the stored text, so on a first line with a byte-order
        // mark they include its three bytes.
        l.nameAt = name.data() - l.text.constData();
        l.nameSize = name.size();
    };
    // Reset first, since classify runs again on a line whose text was rewritten.
    l.header = false;
    l.equals = -1;
    place(text.first(0));
    const QByteArrayView t = stripBlanks(text);
    // A '[' line without its ']' is neither a header nor a key.
    if (t.startsWith('[')) {
        if (const qsizetype close = t.indexOf(']'); close >= 0) {
            l.header = true;
            place(stripBlanks(t.sliced(1, close - 1)));
        }
        return;
    }
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#'))
        return;
    // The '=' position is taken in the content, where value() slices it again; a line without '='
    // is neither key nor header.
    l.equals = text.indexOf('=');
    if (l.equals >= 0)
        place(stripBlanks(text.first(l.equals)));
}

QByteArray IniFile::bytes() const {
    qsizetype size = 0;
    for (const Line& l : m_lines)
        size += l.text.size() + l.end.size();
    QByteArray out;
    out.reserve(size);
    for (const Line& l : m_lines)
        out.append(l.text).append(l.end);
    return out;
}

qsizetype IniFile::findSection(const QString& section) const {
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const Line& l = m_lines[size_t(i)];
        // The first matching header wins; a repeated section later in the text is never reached.
        if (l.header && section.compare(name(l), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < qsizetype(m_lines.size()) && !m_lines[size_t(i)].header)
        ++i;
    return i;
}

qsizetype IniFile::findKey(qsizetype header, const QString& key) const {
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& l = m_lines[size_t(i)];
        if (l.equals >= 0 && key.compare(name(l), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key, Quotes quotes) const {
    const qsizetype header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype i = findKey(header, key);
    if (i < 0)
        return std::nullopt;
    QByteArrayView v = stripBlanks(content(i).sliced(m_lines[size_t(i)].equals + 1));
    // A value written "a b" reads as a b; a single '"' stays, since both ends must be quotes.
    if (quotes == Quotes::Strip && v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
        v = v.sliced(1, v.size() - 2);
    return QString::fromLatin1(v);
}

QByteArrayView IniFile::lineBreak() const {
    for (const Line& l : m_lines)
        if (!l.end.isEmpty())
            return l.end;
    // A text with no break at all gets CRLF lines.
    return lineBreakOf("\r\n");
}

void IniFile::insertLine(qsizetype at, const QByteArray& text) {
    const QByteArrayView br = lineBreak();
    if (at > 0 && m_lines[size_t(at - 1)].end.isEmpty())
        m_lines[size_t(at - 1)].end = br; // the line before gains the break it lacked at the end of the text
    m_lines.insert(m_lines.begin() + at, Line{text, br});
    classify(at);
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const QByteArray keyLine = key.toLatin1() + '=' + value.toLatin1();
    qsizetype header = findSection(section);
    if (header < 0) {
        // The header is inserted with a break, so the key that follows lands on its own line.
        insertLine(qsizetype(m_lines.size()), '[' + section.toLatin1() + ']');
        insertLine(qsizetype(m_lines.size()), keyLine);
        return;
    }
    const qsizetype i = findKey(header, key);
    if (i >= 0) {
        // Keep the key as written and the blanks around '='.
        QByteArray& text = m_lines[size_t(i)].text;
        qsizetype cut = text.indexOf('=') + 1;
        while (cut < text.size() && isBlank(text.at(cut)))
            ++cut;
        // Whatever followed the kept part is replaced: "Name = old" becomes "Name = new".
        text = text.left(cut) + value.toLatin1();
        classify(i);
        return;
    }
    // After the last line of the section that is not blank, so blank lines keep separating sections.
    qsizetype at = sectionEnd(header);
    // With a header at 3, keys at 4 and 5, a blank line at 6 and the next header at 7, the key
    // goes in at 6.
    while (at > header + 1 && stripBlanks(content(at - 1)).isEmpty())
        --at;
    insertLine(at, keyLine);
}

} // namespace tallivo
