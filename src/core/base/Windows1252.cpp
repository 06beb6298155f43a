#include "core/base/Windows1252.h"

#include <array>

namespace tallivo::cp1252 {
namespace {

// Unicode of the bytes 0x80..0x9F; 0 marks the five bytes that the code page leaves undefined,
// which we decode as the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr std::array<char16_t, 256> makeTable() {
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = char16_t(i);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0)
            t[0x80 + i] = kHigh[i];
    return t;
}
constexpr std::array<char16_t, 256> kTable = makeTable();

} // namespace

QString decode(const char* bytes, qsizetype length) {
    // Writing into an empty string would allocate one, and most fields of a record are empty.
    if (length <= 0)
        return QStringLiteral("");
    QString out(length, Qt::Uninitialized);
    decodeInto(bytes, length, out.data());
    return out;
}

char16_t charOf(unsigned char byte) {
    return kTable[byte];
}

void decodeInto(const char* bytes, qsizetype length, QChar* out) {
    // Every byte but 0x80 to 0x9F is its own code point: a loop the compiler widens many bytes at a time.
    auto* to = reinterpret_cast<char16_t*>(out);
    for (qsizetype i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        to[i] = b - 0x80u < 0x20u ? kTable[b] : char16_t(b);
    }
}

int byteOf(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i) {
        const char16_t u = kTable[0x80 + i];
        if (u == c)
            return 0x80 + i;
    }
    return -1;
}

QByteArray encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character outside the code page, whatever its two halves
        const int b = c.isSurrogate() ? -1 : byteOf(c.unicode());
        out.append(b < 0 ? kReplacement : char(b));
    }
    return out;
}

bool canEncode(const QString& text) {
    for (QChar c : text)
        if (c.isSurrogate() || byteOf(c.unicode()) < 0)
            return false;
    return true;
}

} // namespace tallivo::cp1252
