#pragma once

#include "core/validators/Verdict.h"

namespace tallivo {

// Checks the check digits of an Italian IBAN (27 characters, blanks included) with MOD 97-10.
Verdict checkIban(const QString& text);

} // namespace tallivo
