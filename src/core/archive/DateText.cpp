/*
 * Converts dates to and from the dd/MM/yyyy text of the archives, and turns that text or a QDate
 * into yyyymmdd integer keys that sort as the dates do; both parsers accept only exactly ten
 * characters with slashes at places 2 and 5.
 */
#include "core/archive/DateText.h"

namespace tallivo {

QString dateText(QDate date) {
    if (!date.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // Years outside 0 to 9999 do not fit four digits, so they go through the slower formatter.
    if (year < 0 || year > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    // Written by hand: the locale's formatter is the slow part of writing thousands of dates.
    const auto digit = [](int n) { return QChar(u'0' + n); };
    // 5 March 2024 gives 05/03/2024.
    const QChar text[10] = {digit(day / 10),       digit(day % 10), QChar(u'/'),        digit(month / 10),
                            digit(month % 10),     QChar(u'/'),     digit(year / 1000), digit(year / 100 % 10),
                            digit(year / 10 % 10), digit(year % 10)};
    return QString(text, 10);
}

QDate parseDateText(const QString& text) {
    if (text.size() != 10 || text.at(2) != u'/' || text.at(5) != u'/')
        return {};
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return {};
    // QDate yields an invalid date for a day that does not exist, such as 31/02/2024.
    return QDate(text.mid(6, 4).toInt(), text.mid(3, 2).toInt(), text.left(2).toInt());
}

int dateKey(QByteArrayView b) {
    if (b.size() != 10 || b[2] != '/' || b[5] != '/')
        return 0;
    int digits[8];
    int n = 0;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (b[i] < '0' || b[i] > '9')
            return 0;
        digits[n++] = b[i] - '0';
    }
    const int day = digits[0] * 10 + digits[1], month = digits[2] * 10 + digits[3];
    const int year = digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7];
    if (!QDate::isValid(year, month, day))
        return 0;
    // 05/03/2024 gives 20240305; 0 stands for any bad text or impossible date.
    return year * 10000 + month * 100 + day;
}

int dateKey(QDate date) {
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

} // namespace tallivo
