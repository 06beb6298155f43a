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

namespace {

// Where the parts of an amount stand in its text: an optional sign, a group of digits, optionally a comma and a
// second group. The one reading of the grammar, which both the number and the exact hundredths come from.
struct Parts {
    bool negative = false;
    qsizetype whole = 0, wholeEnd = 0, fraction = 0, fractionEnd = 0;
    int digits() const { return int(wholeEnd - whole + fractionEnd - fraction); }
};

std::optional<Parts> scan(QByteArrayView input) {
    qsizetype begin = 0, end = input.size();
    while (begin < end && static_cast<unsigned char>(input[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 32)
        --end;
    qsizetype i = begin;
    Parts p;
    if (i < end && (input[i] == '-' || input[i] == '+'))
        p.negative = input[i++] == '-';
    if (i == end)
        return std::nullopt; // empty, or nothing after the sign
    p.whole = i;
    while (i < end && input[i] >= '0' && input[i] <= '9')
        ++i;
    p.wholeEnd = p.fraction = p.fractionEnd = i;
    if (i < end && input[i] == ',') {
        p.fraction = ++i;
        while (i < end && input[i] >= '0' && input[i] <= '9')
            ++i;
        p.fractionEnd = i;
    }
    if (i != end)
        return std::nullopt; // a second comma, or another character
    return p;
}

// The characters of an amount are all ASCII: anything else makes it no amount.
std::optional<QByteArray> asciiOf(const QString& input) {
    QByteArray bytes;
    bytes.reserve(input.size());
    for (QChar c : input) {
        if (c.unicode() > 127)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    return bytes;
}

} // namespace

std::optional<double> parse(QByteArrayView input) {
    const std::optional<Parts> p = scan(input);
    if (!p || p->digits() > 60)
        return std::nullopt; // more digits than an amount can have
    // "12,5" is read as 12.5; either group of digits may be missing. The digits as a whole number and the count of
    // decimals: the register's amounts have few digits, and a whole number below 2^53 divided by an exact power of
    // ten is the double the text names, as from_chars would give it, for a fraction of the cost.
    std::uint64_t whole = 0;
    for (qsizetype i = p->whole; i < p->wholeEnd; ++i)
        whole = whole * 10 + std::uint64_t(input[i] - '0');
    for (qsizetype i = p->fraction; i < p->fractionEnd; ++i)
        whole = whole * 10 + std::uint64_t(input[i] - '0');
    const int decimals = int(p->fractionEnd - p->fraction);
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    double value = 0;
    if (p->digits() <= 15) {
        value = double(whole) / kPowersOfTen[decimals];
    } else {
        char number[64];
        int n = 0;
        number[n++] = '0';
        for (qsizetype i = p->whole; i < p->wholeEnd; ++i)
            number[n++] = input[i];
        number[n++] = '.';
        for (qsizetype i = p->fraction; i < p->fractionEnd; ++i)
            number[n++] = input[i];
        const auto [last, error] = std::from_chars(number, number + n, value);
        if (error != std::errc() || last != number + n || !std::isfinite(value))
            return std::nullopt;
    }
    return p->negative ? -value : value;
}

std::optional<qint64> hundredths(const QString& text, int maxWholeDigits) {
    const std::optional<QByteArray> bytes = asciiOf(text);
    const std::optional<Parts> p = bytes ? scan(*bytes) : std::nullopt;
    if (!p || p->digits() == 0 || p->wholeEnd - p->whole > maxWholeDigits || p->fractionEnd - p->fraction > 2)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = p->whole; i < p->wholeEnd; ++i)
        value = value * 10 + ((*bytes)[i] - '0');
    for (qsizetype i = p->fraction; i < p->fraction + 2; ++i)
        value = value * 10 + (i < p->fractionEnd ? (*bytes)[i] - '0' : 0);
    return p->negative ? -value : value;
}

std::optional<double> parse(const QString& input) {
    const std::optional<QByteArray> bytes = asciiOf(input);
    return bytes ? parse(QByteArrayView(*bytes)) : std::nullopt;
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
