#pragma once

#include "core/validators/Verdict.h"

namespace tallivo {

// Checks a payment-card number with the Luhn check digit, on the digits among its first 20
// characters, and names the card type from its leading digits.
Verdict checkCardNumber(const QString& text);

// The Luhn digit (0 to 9) that completes a number made of the digits 0 to 9.
int luhnCheckDigit(QStringView digits);

} // namespace tallivo
