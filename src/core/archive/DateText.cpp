#include "core/archive/DateText.h"

namespace tallivo {

QString dateText(QDate date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate parseDateText(const QString& text) {
    if (text.size() != 10 || text.at(2) != u'/' || text.at(5) != u'/')
        return {};
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return {};
    return QDate(text.mid(6, 4).toInt(), text.mid(3, 2).toInt(), text.left(2).toInt());
}

} // namespace tallivo
