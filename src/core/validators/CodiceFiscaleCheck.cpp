#include "core/validators/CodiceFiscaleCheck.h"

#include "core/base/Text.h"

#include <array>

namespace tallivo {
namespace {

// Values of the characters in odd positions (1st, 3rd, ... 15th); digits count as the letters A to J.
constexpr std::array<int, 26> kOddValues = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                            20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

// The index of a character in the two tables (0 to 9 for digits and again for A to J), or -1.
int tableIndex(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    return -1;
}

} // namespace

QChar oddEvenCheckLetter(QStringView text) {
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int index = tableIndex(text.at(i));
        if (index < 0)
            return {};
        sum += i % 2 == 0 ? kOddValues[size_t(index)] : index;
    }
    return QChar(u'A' + sum % 26);
}

Verdict checkCodiceFiscale(const QString& text) {
    const QString code = upperAZ(text);
    if (code.size() != 16)
        return {Verdict::Outcome::InputWarning,
                QStringLiteral("Attenzione: il codice fiscale deve essere composto da 16 caratteri alfanumerici.")};

    const Verdict invalid{Verdict::Outcome::Invalid,
                          QStringLiteral("Attenzione: il codice fiscale digitato è ERRATO.")};
    // A blank, a dash or an accented letter has no value: such a code cannot be right.
    const QChar check = oddEvenCheckLetter(QStringView(code).left(15));
    if (check.isNull() || code.at(15) != check)
        return invalid;
    return {Verdict::Outcome::Valid, QStringLiteral("Il codice fiscale digitato è VALIDO.")};
}

} // namespace tallivo
