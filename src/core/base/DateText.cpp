#include "core/base/DateText.h"

namespace tallivo {

QString dateText(QDate date) {
    if (!date.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    // Written by hand: the locale's formatter is the slow part of writing thousands of dates.
    const auto digit = [](int n) { return QChar(u'0' + n); };
    const QChar text[10] = {digit(day / 10),       digit(day % 10), QChar(u'/'),        digit(month / 10),
                            digit(month % 10),     QChar(u'/'),     digit(year / 1000), digit(year / 100 % 10),
                            digit(year / 10 % 10), digit(year % 10)};
    return QString(text, 10);
}

namespace {

// The one reader of "dd/mm/yyyy", over the stored bytes or a typed text: the date as yyyymmdd, 0 when the text
// is not a date of the calendar.
int unit(QChar c) {
    return c.unicode();
}
int unit(char c) {
    return static_cast<unsigned char>(c);
}

template <class View> int readDate(const View& v) {
    if (v.size() != 10 || unit(v[2]) != '/' || unit(v[5]) != '/')
        return 0;
    int digits[8];
    int n = 0;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        const int c = unit(v[i]);
        if (c < '0' || c > '9')
            return 0;
        digits[n++] = c - '0';
    }
    const int day = digits[0] * 10 + digits[1], month = digits[2] * 10 + digits[3];
    const int year = digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7];
    if (!QDate::isValid(year, month, day))
        return 0;
    return year * 10000 + month * 100 + day;
}

} // namespace

QDate parseDateText(const QString& text) {
    const int key = readDate(QStringView(text));
    return key ? QDate(key / 10000, key / 100 % 100, key % 100) : QDate();
}

int dateKey(QByteArrayView b) {
    return readDate(b);
}

int dateKey(QDate date) {
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

} // namespace tallivo
