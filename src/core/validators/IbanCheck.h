#pragma once

#include "core/validators/Verdict.h"

namespace tallivo {

// Checks the check digits of an Italian IBAN (27 characters, blanks included) with MOD 97-10.
Verdict checkIban(const QString& text);

// The ISO 7064 MOD 97-10 remainder of an IBAN (blanks ignored, the first four characters moved to the
// end, letters as 10 to 35); -1 when it holds a character other than a digit or a letter. A correct IBAN
// gives 1; the check digits of a new one are 98 minus the remainder with "00" in their place.
int ibanRemainder(const QString& iban);

} // namespace tallivo
