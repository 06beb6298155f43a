#pragma once

#include <QByteArray>
#include <QString>

namespace tallivo {

// Windows-1252 is our own table: it differs from Latin-1 only in 0x80..0x9F, and Qt's named
// codecs depend on ICU being in the Qt build.
namespace cp1252 {

// Characters that the code page cannot hold are stored as '?'.
inline constexpr char kReplacement = '?';

QString decode(const char* bytes, qsizetype length);
// The character of one byte.
char16_t charOf(unsigned char byte);
// Decodes `length` bytes into the characters at `out`, which has room for them.
void decodeInto(const char* bytes, qsizetype length, QChar* out);
QByteArray encode(const QString& text);
// True when every character of the text has a byte of its own in the code page.
bool canEncode(const QString& text);
// The byte of one character, or -1 when the code page has none.
int byteOf(char32_t c);

} // namespace cp1252
} // namespace tallivo
