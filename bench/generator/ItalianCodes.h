#pragma once

#include <QString>

#include <string_view>

namespace tallivo::gen {

// The letters a-z and A-Z of a text, accents taken off ("Niccolò" -> "Niccolo", "D'Amico" -> "DAmico").
QString plainLetters(const QString& text);

// The check letter of the odd/even tables of the codice fiscale, over upper-case letters and digits.
// The same rule gives the CIN letter of an Italian bank account.
char oddEvenCheckLetter(std::string_view text);

// A codice fiscale built as the tax office builds it: surname and name letters, birth date (day + 40
// for women), cadastral code of the birth town and the check letter.
QString codiceFiscale(const QString& surname, const QString& name, int year, int month, int day, bool female,
                      std::string_view cadastral);

// The check digit that completes the first 10 digits of a partita IVA.
char partitaIvaCheckDigit(std::string_view firstTen);

// An Italian IBAN (27 characters) with its CIN and its ISO 7064 MOD 97-10 check digits.
QString italianIban(std::string_view abi, std::string_view cab, std::string_view account);

// The Luhn digit that completes a card number.
char luhnCheckDigit(std::string_view digits);

} // namespace tallivo::gen
