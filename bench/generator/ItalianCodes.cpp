#include "ItalianCodes.h"

#include <array>
#include <string>

namespace tallivo::gen {
namespace {

// Values of the characters in odd positions (1st, 3rd, ...); digits count as the letters A to J.
constexpr std::array<int, 26> kOdd = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                      20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

int letterIndex(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c - 'A';
}

std::string upperLetters(const QString& text) {
    return plainLetters(text).toUpper().toStdString();
}

bool isVowel(char c) {
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

// Consonants first, then vowels, then X: the rule for both surname and name.
std::string consonantsThenVowels(const std::string& letters, std::string* consonants) {
    std::string vowels;
    for (char c : letters)
        (isVowel(c) ? vowels : *consonants) += c;
    return *consonants + vowels + "XXX";
}

} // namespace

QString plainLetters(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text.normalized(QString::NormalizationForm_D))
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            out += c;
    return out;
}

char oddEvenCheckLetter(std::string_view text) {
    int sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        sum += i % 2 == 0 ? kOdd[letterIndex(text[i])] : letterIndex(text[i]);
    return char('A' + sum % 26);
}

QString codiceFiscale(const QString& surname, const QString& name, int year, int month, int day, bool female,
                      std::string_view cadastral) {
    static constexpr char kMonths[] = "ABCDEHLMPRST";
    std::string code;
    std::string consonants;
    code += consonantsThenVowels(upperLetters(surname), &consonants).substr(0, 3);
    consonants.clear();
    const std::string nameLetters = consonantsThenVowels(upperLetters(name), &consonants);
    if (consonants.size() >= 4)
        code += {consonants[0], consonants[2], consonants[3]};
    else
        code += nameLetters.substr(0, 3);
    const int dayCode = day + (female ? 40 : 0);
    code += {char('0' + year / 10 % 10), char('0' + year % 10), kMonths[month - 1], char('0' + dayCode / 10),
             char('0' + dayCode % 10)};
    code += cadastral;
    code += oddEvenCheckLetter(code);
    return QString::fromLatin1(code.data(), qsizetype(code.size()));
}

char partitaIvaCheckDigit(std::string_view firstTen) {
    int sum = 0;
    for (std::size_t i = 0; i < firstTen.size(); ++i) {
        const int d = firstTen[i] - '0';
        sum += i % 2 == 0 ? d : (2 * d) / 10 + (2 * d) % 10;
    }
    return char('0' + (10 - sum % 10) % 10);
}

QString italianIban(std::string_view abi, std::string_view cab, std::string_view account) {
    std::string bban(abi);
    bban += cab;
    bban += account;
    bban.insert(bban.begin(), oddEvenCheckLetter(bban));
    // Remainder of BBAN + "IT00" with letters as 10..35, digit by digit.
    int remainder = 0;
    for (char c : bban + "IT00") {
        const int v = c >= 'A' ? c - 'A' + 10 : c - '0';
        remainder = (v >= 10 ? remainder * 100 : remainder * 10) + v;
        remainder %= 97;
    }
    const int check = 98 - remainder;
    const std::string iban = "IT" + std::string{char('0' + check / 10), char('0' + check % 10)} + bban;
    return QString::fromLatin1(iban.data(), qsizetype(iban.size()));
}

char luhnCheckDigit(std::string_view digits) {
    int sum = 0;
    bool doubled = true; // the digit just left of the check digit is doubled
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, doubled = !doubled) {
        int d = *it - '0';
        if (doubled && (d *= 2) > 9)
            d -= 9;
        sum += d;
    }
    return char('0' + (10 - sum % 10) % 10);
}

} // namespace tallivo::gen
