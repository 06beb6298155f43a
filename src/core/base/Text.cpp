/*
 * Text helpers that work on UTF-16 code units one at a time. They trim control characters and
 * blanks, upper-case ASCII letters, check for digits, and fit a trimmed text into a fixed width;
 * the fitting trims both before and after cutting.
 */
#include "core/base/Text.h"

namespace tallivo {

QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString upperAZ(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - 32));
    }
    return out;
}

bool isDigitsOnly(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

QString fittedText(const QString& text, int capacity) {
    const QString t = trimmed(text);
    if (capacity <= 0)
        return {};
    if (t.size() <= capacity)
        return t;
    // Taking capacity + 1 characters lets a blank just past the last one that fits count: "ab cd
    // ef" in 5 finds the blank at 5 and keeps "ab cd". With no blank past the start, the cut falls
    // hard at capacity.
    const qsizetype blank = t.left(capacity + 1).lastIndexOf(QLatin1Char(' '));
    return trimmed(blank > 0 ? t.left(blank) : t.left(capacity));
}

} // namespace tallivo
