#pragma once

#include "core/report/Report.h"
#include "core/vat/Settlement.h"
#include "core/vat/VatRegister.h"

#include <QString>
#include <QStringList>

// The registers and the settlement on paper, through the list report (A4 landscape, one monospaced text).
namespace tallivo::vat {

// The table in columns as wide as their widest cell, amounts to the right.
QStringList tableLines(const VatTable& table);

// "Registro IVA vendite dal 01/01/2026 al 31/03/2026".
QString registerHeading(const VatRegister& r);
QString settlementHeading(const Settlement& s); // "Liquidazione IVA 1° trimestre 2026"

// Every line the print shows: the register (or the settlement), its totals, what is listed apart, the warnings.
QStringList registerLines(const VatRegister& r);
QStringList settlementLines(const Settlement& s);

report::Report registerReport(const VatRegister& r);
report::Report settlementReport(const Settlement& s);

} // namespace tallivo::vat
