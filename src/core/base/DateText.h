#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>

namespace tallivo {

// Dates are always written and read as dd/mm/yyyy, whatever the system's regional settings say.
QString dateText(QDate date);
// The date of a dd/mm/yyyy text, or an invalid date when the text is not exactly that form or the
// day does not exist.
QDate parseDateText(const QString& text);
// The same from stored bytes, as the number yyyymmdd (which orders as the dates do); 0 when the bytes are
// not an existing day written dd/mm/yyyy.
int dateKey(QByteArrayView bytes);
int dateKey(QDate date);

} // namespace tallivo
