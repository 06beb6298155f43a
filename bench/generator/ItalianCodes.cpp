/*
 * Builds Italian codes for generated data. plainLetters reduces a name to unaccented A-Z letters.
 * codiceFiscale feeds those letters, the birth date, sex and town code into a 15-character prefix
 * and appends oddEvenCheckLetter's letter. italianIban joins bank, branch and account, prepends
 * the same kind of letter, and derives the two check digits from ibanRemainder.
 */
#include "ItalianCodes.h"

#include "core/validators/CodiceFiscaleCheck.h"
#include "core/validators/IbanCheck.h"

#include <array>
#include <string>

namespace tallivo::gen {
namespace {

std::string upperLetters(const QString& text) {
    return plainLetters(text).toUpper().toStdString();
}

bool isVowel(char c) {
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

// Consonants first, then vowels, then X: the rule for both surname and name.
std::string consonantsThenVowels(const std::string& letters, std::string* consonants) {
    // Letters go, in order, either to vowels or to the caller's consonants, which the caller reads
    // afterwards. The XXX padding keeps at least three characters available: "Bo" gives "BOXXX".
    std::string vowels;
    for (char c : letters)
        (isVowel(c) ? vowels : *consonants) += c;
    return *consonants + vowels + "XXX";
}

} // namespace

QString plainLetters(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Form D splits "ò" into "o" and a combining accent, which the range test then drops along
    // with spaces and apostrophes.
    for (QChar c : text.normalized(QString::NormalizationForm_D))
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            out += c;
    return out;
}

QString codiceFiscale(const QString& surname, const QString& name, int year, int month, int day, bool female,
                      std::string_view cadastral) {
    static constexpr char kMonths[] = "ABCDEHLMPRST";
    std::string code;
    std::string consonants;
    code += consonantsThenVowels(upperLetters(surname), &consonants).substr(0, 3);
    consonants.clear();
    const std::string nameLetters = consonantsThenVowels(upperLetters(name), &consonants);
    // "Giuseppe" has consonants GSPP and gives GPP (1st, 3rd and 4th), while "Mario" has only MR
    // and gives MRA.
    if (consonants.size() >= 4)
        code += {consonants[0], consonants[2], consonants[3]};
    else
        code += nameLetters.substr(0, 3);
    const int dayCode = day + (female ? 40 : 0);
    code += {char('0' + year / 10 % 10), char('0' + year % 10), kMonths[month - 1], char('0' + dayCode / 10),
             char('0' + dayCode % 10)};
    code += cadastral;
    const QString first15 = QString::fromLatin1(code.data(), qsizetype(code.size()));
    return first15 + oddEvenCheckLetter(first15);
}

QString italianIban(std::string_view abi, std::string_view cab, std::string_view account) {
    QString bban = QString::fromLatin1(abi.data(), qsizetype(abi.size())) +
                   QString::fromLatin1(cab.data(), qsizetype(cab.size())) +
                   QString::fromLatin1(account.data(), qsizetype(account.size()));
    bban.prepend(oddEvenCheckLetter(bban));
    // The remainder is taken with 00 in the digit slots, and the check is 98 minus it; a remainder
    // of 95 gives 3, which is then printed as "03".
    const int check = 98 - ibanRemainder(QStringLiteral("IT00") + bban);
    return QStringLiteral("IT%1").arg(check, 2, 10, QLatin1Char('0')) + bban;
}

} // namespace tallivo::gen
