#include "core/base/IniFile.h"

namespace tallivo {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QString stripBlanks(QStringView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b).toString();
}

std::optional<QString> headerName(const QString& line) {
    const QString t = stripBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return stripBlanks(QStringView(t).mid(1, close - 1));
}

// The position of the '=' of a "key=value" line, or -1 for comments and other lines.
qsizetype equalsSign(const QString& line) {
    const QString t = stripBlanks(line);
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#') || t.startsWith(u'['))
        return -1;
    return line.indexOf(u'=');
}

} // namespace

IniFile::IniFile(const QByteArray& bytes) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && c != '\r')
            continue;
        const qsizetype breakSize = (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') ? 2 : 1;
        m_lines.push_back({bytes.mid(start, i - start), bytes.mid(i, breakSize), {}, {}, -1});
        i += breakSize - 1;
        start = i + 1;
    }
    if (start < bytes.size())
        m_lines.push_back({bytes.mid(start), {}, {}, {}, -1});
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i)
        classify(i);
}

void IniFile::classify(qsizetype i) {
    Line& l = m_lines[size_t(i)];
    const QString text = lineText(i);
    l.header = headerName(text);
    l.equals = l.header ? -1 : equalsSign(text);
    l.key = l.equals >= 0 ? stripBlanks(QStringView(text).left(l.equals)) : QString();
}

QByteArray IniFile::bytes() const {
    QByteArray out;
    for (const Line& l : m_lines)
        out += l.text + l.end;
    return out;
}

QString IniFile::lineText(qsizetype i) const {
    QByteArray text = m_lines[size_t(i)].text;
    if (i == 0 && text.startsWith("\xEF\xBB\xBF")) // a byte-order mark written by some editors
        text.remove(0, 3);
    return QString::fromLatin1(text);
}

qsizetype IniFile::findSection(const QString& section) const {
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        const std::optional<QString>& name = m_lines[size_t(i)].header;
        if (name && name->compare(section, Qt::CaseInsensitive) == 0)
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
        if (l.equals >= 0 && l.key.compare(key, Qt::CaseInsensitive) == 0)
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
    const QString line = lineText(i);
    QString v = stripBlanks(QStringView(line).mid(m_lines[size_t(i)].equals + 1));
    if (quotes == Quotes::Strip && v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    return v;
}

QByteArray IniFile::lineBreak() const {
    for (const Line& l : m_lines)
        if (!l.end.isEmpty())
            return l.end;
    return QByteArrayLiteral("\r\n");
}

void IniFile::insertLine(qsizetype at, const QByteArray& text) {
    const QByteArray br = lineBreak();
    if (at > 0 && m_lines[size_t(at - 1)].end.isEmpty())
        m_lines[size_t(at - 1)].end = br; // the line before gains the break it lacked at the end of the text
    m_lines.insert(m_lines.begin() + at, Line{text, br, {}, {}, -1});
    classify(at);
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    const QByteArray keyLine = key.toLatin1() + '=' + value.toLatin1();
    qsizetype header = findSection(section);
    if (header < 0) {
        insertLine(qsizetype(m_lines.size()), '[' + section.toLatin1() + ']');
        insertLine(qsizetype(m_lines.size()), keyLine);
        return;
    }
    const qsizetype i = findKey(header, key);
    if (i >= 0) {
        // Keep the key as written and the blanks around '='.
        QByteArray& text = m_lines[size_t(i)].text;
        qsizetype cut = text.indexOf('=') + 1;
        while (cut < text.size() && (text.at(cut) == ' ' || text.at(cut) == '\t'))
            ++cut;
        text = text.left(cut) + value.toLatin1();
        return;
    }
    // After the last line of the section that is not blank, so blank lines keep separating sections.
    qsizetype at = sectionEnd(header);
    while (at > header + 1 && stripBlanks(lineText(at - 1)).isEmpty())
        --at;
    insertLine(at, keyLine);
}

} // namespace tallivo
