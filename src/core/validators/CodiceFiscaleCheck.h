#pragma once

#include "core/validators/Verdict.h"

namespace tallivo {

// Checks the check character (the 16th) of a codice fiscale; the text is upper-cased, not trimmed.
Verdict checkCodiceFiscale(const QString& text);

// The check letter of the odd/even tables over upper-case letters and digits (the 16th character of a
// codice fiscale from its first 15; the CIN of an Italian bank account from the rest of it); a null
// character when the text holds anything else.
QChar oddEvenCheckLetter(QStringView text);

} // namespace tallivo
