/*
 * Turns a text into hexadecimal digits and back with a 16-bit running key that starts from a fixed
 * value. Each character's low byte is XORed with the key's high byte and written as two digits;
 * the key then moves on with that written byte. unscramble reads the pairs back and takes the same
 * key steps from the same bytes.
 */
#include "core/shell/Crypt.h"

namespace tallivo {

namespace {

constexpr quint16 kStart = 4862;
constexpr quint16 kMultiplier = 30867;
constexpr quint16 kAddend = 41328;

// The key moves on with the scrambled byte in both directions, which is what makes them inverse.
quint16 nextKey(quint16 key, quint8 scrambled) {
    // Computed in 32 bits and then cut to 16, so the key wraps modulo 65536.
    return quint16((quint32(key) + scrambled) * kMultiplier + kAddend);
}

// Accepts upper- and lower-case digits; -1 tells the caller the pair is not hexadecimal.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString scramble(const QString& plain) {
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(plain.size() * 2);
    quint16 key = kStart;
    for (QChar ch : plain) {
        // Masking keeps only the character's low byte, so a character above 255 is not recovered.
        const quint8 c = quint8((ch.unicode() & 0xFF) ^ (key >> 8));
        out += QLatin1Char(digits[c >> 4]);
        out += QLatin1Char(digits[c & 0x0F]);
        key = nextKey(key, c);
    }
    return out;
}

std::optional<QString> unscramble(const QString& hex) {
    QString out;
    const qsizetype n = hex.size() / 2;
    out.reserve(n);
    quint16 key = kStart;
    for (qsizetype i = 0; i < n; ++i) {
        const int high = hexDigit(hex.at(2 * i));
        const int low = hexDigit(hex.at(2 * i + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        const quint8 c = quint8(high * 16 + low);
        // Each restored character has a code from 0 to 255.
        out += QChar(char16_t(c ^ (key >> 8)));
        key = nextKey(key, c);
    }
    // An empty or one-digit input gives an empty text, not an absent one.
    return out;
}

} // namespace tallivo
