#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tallivo {

// An INI-format text kept line by line: reading a value leaves the text alone, setting one changes
// or adds only that key's line (and its section header when missing), so comments, other sections,
// key order and line endings survive exactly. Section and key names match case-insensitively and
// the first match wins, as INI readers do. Names and values are read as Latin-1, which maps every
// byte to one character.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QByteArray& bytes);

    QByteArray bytes() const;

    // Whether one pair of double quotes around a value is taken off, as INI readers do; a file only
    // this program writes keeps them, so that a value typed in quotes reads back as it was typed.
    enum class Quotes { Strip, Keep };

    // The value, trimmed and, unless kept, without one pair of surrounding double quotes; empty when
    // the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key, Quotes quotes = Quotes::Strip) const;
    // Rewrites the value of the key, keeping what stands before it on the line; a missing key is
    // added at the end of its section, a missing section at the end of the text.
    void setValue(const QString& section, const QString& key, const QString& value);

private:
    struct Line {
        QByteArray text;
        QByteArrayView end; // "\r\n", "\n", "\r" (static texts) or nothing for a last line without a break
        // Read once when the line is made, since every lookup walks the lines: whether it is a section header, where
        // the header's or the key's name stands in the text, and the position of a key's '=' in the line's content
        // (-1 on other lines). No string is made of them: a file of a thousand clients is read on every invoice.
        bool header = false;
        qsizetype nameAt = 0;
        qsizetype nameSize = 0;
        qsizetype equals = -1;
    };
    // Fills in what the line is.
    void classify(qsizetype i);
    // The line's text without the byte-order mark some editors write before the first line.
    QByteArrayView content(qsizetype i) const;
    QLatin1StringView name(const Line& line) const;

    // Index of the header of the section, or -1.
    qsizetype findSection(const QString& section) const;
    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const;
    // Index of the key's line within the section, or -1.
    qsizetype findKey(qsizetype header, const QString& key) const;
    void insertLine(qsizetype at, const QByteArray& text);
    QByteArrayView lineBreak() const;

    std::vector<Line> m_lines;
};

} // namespace tallivo
