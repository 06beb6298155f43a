#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tallivo::amounts {

// Amounts live as text with a decimal comma ("1250,00", "-35,50") and become numbers only for the
// moment of a computation.

// An optional sign, a group of digits, optionally a comma and a second group; either group may be
// empty (",5" is 0.5, "12," is 12, "," is 0), blanks around are ignored. Nothing when the text is
// empty, ends at its sign, holds a second comma or any other character.
std::optional<double> parse(const QString& text);
// The same on stored bytes (the characters of an amount are all ASCII).
std::optional<double> parse(QByteArrayView bytes);
// The same text read exactly, as a whole number of hundredths, for the amounts of an invoice: at least one digit,
// at most `maxWholeDigits` before the comma and two after it ("1.250,5" is no amount, "1250,5" is 125050).
std::optional<qint64> hundredths(const QString& text, int maxWholeDigits = 11);

// Rounding to `decimals` decimals on the magnitude: halves go away from zero, so that a negative amount
// rounds as a positive one; a zero result has no sign.
double roundHalfAway(double value, int decimals);
// Two-decimal rounding, as every stored amount is rounded.
double round2(double value);

// ",00" after a whole number, a second decimal after a single one; more decimals are kept.
QString twoDecimals(QString text);

// The general form: at most 15 significant digits, trailing zeros dropped, no comma for a whole
// number, no thousands separator ("1250", "12,5", "-0,2").
QString general(double value);

// The well-formed amount a field shows once left: "0,00" for an empty or unparsable text, otherwise
// the number rounded to two decimals with exactly two of them.
QString normalised(const QString& text);

// The three amounts of an operation after the balance computation.
struct Balance {
    QString dovuto;
    QString acconto;
    QString saldo;
    bool computed = true; // false when the due or the deposit did not parse: then all three are "0,00"
};

// The balance as the total due minus the deposit: empty fields become "0,00", the due and the deposit
// are read as they stand, the balance is rounded to two decimals.
Balance balance(const QString& dovuto, const QString& acconto, const QString& saldo);

// What a record can keep of an amount.
constexpr int kStoredLength = 15;

} // namespace tallivo::amounts
