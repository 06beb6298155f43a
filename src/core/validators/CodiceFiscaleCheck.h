#pragma once

#include "core/validators/Verdict.h"

namespace tallivo {

// Checks the check character (the 16th) of a codice fiscale; the text is upper-cased, not trimmed.
Verdict checkCodiceFiscale(const QString& text);

} // namespace tallivo
