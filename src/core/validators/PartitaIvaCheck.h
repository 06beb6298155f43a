#pragma once

#include "core/validators/Verdict.h"

#include <QStringView>

namespace tallivo {

// Checks the check digit of a partita IVA and names the VAT office that issued a valid one. The
// text is taken as it is (not trimmed).
Verdict checkPartitaIva(const QString& text);

// The check digit (0 to 9) that completes the first ten digits of a partita IVA.
int partitaIvaCheckDigit(QStringView firstTen);
// The VAT office of a three-digit office code (digits 8 to 10 of the number); empty when unknown.
QString ivaOfficeName(QStringView code);

} // namespace tallivo
