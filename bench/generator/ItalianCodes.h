#pragma once

#include <QString>

#include <string_view>

// The check characters come from the core's own checks, so generated codes are valid by the rules the
// program applies.
namespace tallivo::gen {

// The letters a-z and A-Z of a text, accents taken off ("Niccolò" -> "Niccolo", "D'Amico" -> "DAmico").
QString plainLetters(const QString& text);

// A codice fiscale built as the tax office builds it: surname and name letters, birth date (day + 40
// for women), cadastral code of the birth town and the check letter.
QString codiceFiscale(const QString& surname, const QString& name, int year, int month, int day, bool female,
                      std::string_view cadastral);

// An Italian IBAN (27 characters) with its CIN and its ISO 7064 MOD 97-10 check digits.
QString italianIban(std::string_view abi, std::string_view cab, std::string_view account);

} // namespace tallivo::gen
