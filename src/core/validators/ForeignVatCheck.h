#pragma once

#include <QString>

#include <optional>

// The VAT identifier of a client abroad, which the card's digits-only partita IVA cannot hold.
namespace tallivo {

struct ForeignVat {
    QString country; // ISO 3166-1 alpha-2, as IdPaese and Nazione take it
    QString code;    // IdCodice: the identifier without the country's prefix
};

// A country of ISO 3166-1 alpha-2, and the member states of the European Union other than Italy.
bool isCountryCode(const QString& code);
bool isEuCountry(const QString& code);
// The country a VAT prefix names: the EU writes Greece's numbers with EL.
QString countryOfPrefix(const QString& prefix);

// The identifier a user types with its country's prefix in the codice fiscale field ("DE123456789", "ATU12345678");
// nothing for what reads as an Italian code (eleven digits, or the six letters a person's codice fiscale opens with)
// or starts with no country's code.
std::optional<ForeignVat> foreignVatOf(const QString& typed);

// What is wrong with a client's identifier abroad, in Italian: a country that is not a code, Italy itself, an
// identifier not of the format the EU publishes for its member state, or for another country not 1 to 28 plain
// characters. Nothing when it may be written.
std::optional<QString> foreignVatProblem(const QString& country, const QString& code);

} // namespace tallivo
