#include "core/validators/IbanCheck.h"

#include "core/base/Text.h"

namespace tallivo {
namespace {

// The IBAN rearranged and turned into decimal digits (A = 10 ... Z = 35); empty when it holds a
// character other than a digit or a letter A to Z.
QString decimalDigits(QString code) {
    code.remove(QLatin1Char(' '));
    code = upperAZ(code);
    // A leading "IBAN" is a label, not part of the code. Only there: an account number may hold
    // those four letters, and taking them out of it would fail a correct IBAN.
    if (code.startsWith(QLatin1String("IBAN")))
        code.remove(0, 4);
    code = code.mid(4) + code.left(4);
    QString digits;
    for (QChar c : code) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digits += c;
        else if (u >= u'A' && u <= u'Z')
            digits += QString::number(u - u'A' + 10);
        else
            return {};
    }
    return digits;
}

// The remainder modulo 97, taken nine digits at a time so that no piece exceeds nine digits.
int mod97(const QString& digits) {
    QString remainder;
    qsizetype next = 0;
    while (next < digits.size()) {
        const qsizetype take = 9 - remainder.size();
        remainder = QString::number((remainder + digits.mid(next, take)).toLongLong() % 97);
        next += take;
    }
    return remainder.toInt();
}

} // namespace

int ibanRemainder(const QString& iban) {
    const QString digits = decimalDigits(iban);
    return digits.isEmpty() ? -1 : mod97(digits);
}

Verdict checkIban(const QString& text) {
    const QString code = trimmed(text);
    if (code.size() != 27)
        return {Verdict::Outcome::InputWarning,
                QStringLiteral("Attenzione: l'IBAN deve essere composto da 27 caratteri alfanumerici.")};
    if (ibanRemainder(code) != 1)
        return {Verdict::Outcome::Invalid, QStringLiteral("Attenzione: l'IBAN digitato è ERRATO!")};
    return {Verdict::Outcome::Valid, QStringLiteral("L'IBAN digitato è VALIDO.")};
}

} // namespace tallivo
