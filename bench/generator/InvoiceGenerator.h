#pragma once

#include "core/issuing/Business.h"

#include <QString>

namespace tallivo::gen {

// Writes `count` FatturaPA files into `dir` (IT<partita IVA>_<n>.xml), half sales by the business `ourVat`
// and half purchases by it, with parties from a pool of firms and 1 to 5 lines each: for the benchmark of the
// e-invoice import. The same seed writes the same files.
void writeInvoices(const QString& dir, int count, const QString& ourVat, quint64 seed);

// A business whose data are complete for issuing: a limited company in Rome under the ordinary regime, VAT at 22 %,
// paid by bank transfer in 30 days.
einvoice::Business issuingBusiness();

} // namespace tallivo::gen
