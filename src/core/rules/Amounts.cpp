#include "core/rules/Amounts.h"

#include "core/base/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tallivo::amounts {
namespace {

const QString kZero = QStringLiteral("0,00");

} // namespace

QString twoDecimals(QString text) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return text + QStringLiteral(",00");
    if (text.size() - comma - 1 == 1)
        return text + QLatin1Char('0');
    return text;
}

std::optional<double> parse(QByteArrayView input) {
    qsizetype begin = 0, end = input.size();
    while (begin < end && static_cast<unsigned char>(input[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 32)
        --end;
    qsizetype i = begin;
    bool negative = false;
    if (i < end && (input[i] == '-' || input[i] == '+'))
        negative = input[i++] == '-';
    if (i == end)
        return std::nullopt; // empty, or nothing after the sign
    // "12,5" is read as 12.5; either group of digits may be missing.
    char number[64];
    int n = 0;
    number[n++] = '0';
    // The digits as a whole number and the count of decimals: the register's amounts have few digits, and a
    // whole number below 2^53 divided by an exact power of ten is the double the text names, as from_chars
    // would give it, for a fraction of the cost.
    std::uint64_t whole = 0;
    int digits = 0, decimals = 0;
    while (i < end && input[i] >= '0' && input[i] <= '9' && n < 60) {
        whole = whole * 10 + std::uint64_t(input[i] - '0');
        ++digits;
        number[n++] = input[i++];
    }
    if (i < end && input[i] == ',') {
        ++i;
        number[n++] = '.';
        while (i < end && input[i] >= '0' && input[i] <= '9' && n < 62) {
            whole = whole * 10 + std::uint64_t(input[i] - '0');
            ++digits;
            ++decimals;
            number[n++] = input[i++];
        }
    }
    if (i != end)
        return std::nullopt; // a second comma, another character, or more digits than an amount can have
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    double value = 0;
    if (digits <= 15) {
        value = double(whole) / kPowersOfTen[decimals];
    } else {
        const auto [last, error] = std::from_chars(number, number + n, value);
        if (error != std::errc() || last != number + n || !std::isfinite(value))
            return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> parse(const QString& input) {
    QByteArray bytes;
    bytes.reserve(input.size());
    for (QChar c : input) {
        if (c.unicode() > 127)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    return parse(QByteArrayView(bytes));
}

double roundHalfAway(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double result = std::trunc(std::fabs(value) * scale + 0.5) / scale;
    if (result == 0.0)
        return 0.0;
    return value < 0 ? -result : result;
}

double round2(double value) {
    return roundHalfAway(value, 2);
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
    return twoDecimals(general(round2(*value)));
}

Balance balance(const QString& dovuto, const QString& acconto, const QString& saldo) {
    Balance b{trimmed(dovuto).isEmpty() ? kZero : dovuto, trimmed(acconto).isEmpty() ? kZero : acconto,
              trimmed(saldo).isEmpty() ? kZero : saldo};
    const std::optional<double> due = parse(b.dovuto);
    const std::optional<double> paid = parse(b.acconto);
    // The first formatting to 15 significant digits takes away the binary noise of the subtraction
    // (0,10 - 0,30 is -0,2, not a value just short of it) before the rounding.
    const std::optional<double> difference = due && paid ? parse(general(*due - *paid)) : std::nullopt;
    if (!difference)
        return {kZero, kZero, kZero, false};
    b.saldo = twoDecimals(general(round2(*difference)));
    return b;
}

} // namespace tallivo::amounts
