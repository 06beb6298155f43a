/*
 * Reads and writes money amounts that use a decimal comma and no thousands separator, such as
 * "1234,5". parse() turns text into a double, round2() rounds to cents half away from zero,
 * general() prints up to 15 significant digits with a comma, and twoDecimals() pads the text to
 * two decimals. normalised() and balance() chain them in that order.
 */
#include "core/registers/Amounts.h"

#include "core/archive/Text.h"

#include <cmath>

namespace tallivo::amounts {
namespace {

const QString kZero = QStringLiteral("0,00");

// ",00" for a whole number, a second decimal for a single one.
QString twoDecimals(QString text) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return text + QStringLiteral(",00");
    if (text.size() - comma - 1 == 1)
        return text + QLatin1Char('0');
    return text;
}

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

std::optional<double> parse(const QString& input) {
    const QString text = trimmed(input);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    if (i == text.size())
        return std::nullopt; // empty, or nothing after the sign
    QString number;
    while (i < text.size() && isDigit(text.at(i)))
        number += text.at(i++);
    if (i < text.size() && text.at(i) == u',') {
        ++i;
        number += QLatin1Char('.');
        while (i < text.size() && isDigit(text.at(i)))
            number += text.at(i++);
    }
    if (i != text.size())
        return std::nullopt;
    // A comma alone, with or without a sign, reads as zero instead of failing.
    if (number.isEmpty() || number == QLatin1String("."))
        return negative ? -0.0 : 0.0;
    if (number.startsWith(QLatin1Char('.')))
        number.prepend(QLatin1Char('0'));
    if (number.endsWith(QLatin1Char('.')))
        number.append(QLatin1Char('0'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

double round2(double value) {
    // Rounds the magnitude and then puts the sign back, so halves go away from zero: -0,125 scales
    // to 12,5, plus 0,5 truncates to 13, giving -0,13.
    const double h = std::trunc(std::fabs(value) * 100.0 + 0.5);
    const double result = h / 100.0;
    // A negative amount that rounds to nothing comes back as plain 0, never -0.
    if (result == 0.0)
        return 0.0;
    return value < 0 ? -result : result;
}

QString general(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    QString text;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15) {
        text = QString::number(value, 'g', 15);
    } else {
        // As many decimals as leave 15 significant digits, then the trailing zeros dropped.
        const int exponent = int(std::floor(std::log10(magnitude)));
        // For 12,5 the exponent is 1, so 13 decimals are asked for and "12.5000000000000" is
        // trimmed to "12.5". For 0,1 the exponent is -1, so 15 decimals are asked for.
        text = QString::number(value, 'f', std::max(0, 14 - exponent));
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
    }
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString normalised(const QString& text) {
    if (trimmed(text).isEmpty())
        return kZero;
    const std::optional<double> value = parse(text);
    if (!value)
        return kZero;
    // " 3,456" reads as 3.456, rounds to 3.46 and prints "3,46", while "7" becomes "7,00".
    return twoDecimals(general(round2(*value)));
}

Balance balance(const QString& dovuto, const QString& acconto, const QString& saldo) {
    // Blank fields become "0,00" and other texts stay as typed. The saldo passed in is overwritten
    // below or replaced by the zero result.
    Balance b{trimmed(dovuto).isEmpty() ? kZero : dovuto, trimmed(acconto).isEmpty() ? kZero : acconto,
              trimmed(saldo).isEmpty() ? kZero : saldo};
    const std::optional<double> due = parse(b.dovuto);
    const std::optional<double> paid = parse(b.acconto);
    // The first formatting to 15 significant digits takes away the binary noise of the subtraction
    // (0,10 - 0,30 is -0,2, not a value just short of it) before the rounding.
    const std::optional<double> difference = due && paid ? parse(general(*due - *paid)) : std::nullopt;
    // If either amount cannot be read, all three come back as "0,00" with the flag false.
    if (!difference)
        return {kZero, kZero, kZero, false};
    // "10,50" minus "3" gives 7.5, printed "7,5" and padded to "7,50".
    b.saldo = twoDecimals(general(round2(*difference)));
    return b;
}

} // namespace tallivo::amounts
