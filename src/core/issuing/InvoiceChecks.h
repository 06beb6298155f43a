#pragma once

#include "core/issuing/OutgoingInvoice.h"

#include <QDate>
#include <QStringList>

namespace tallivo::einvoice {

// Everything that keeps an invoice from being written, in Italian and in the order of the invoice, each once:
// what the seller's data and the client's card lack, values the schema refuses, and what the exchange system
// rejects beyond the schema (identifiers by their code checks, a rate without its nature or a nature with a rate,
// line totals, the taxable amount and the tax of each rate, a date after `today`, a number without a digit, a
// recipient code of the wrong length for the format). Empty when the invoice may be written.
// `buyerKnown` false: the client has no card, which the caller says in its own words; the buyer goes unchecked.
QStringList invoiceProblems(const IssueRequest& request, QDate today, bool buyerKnown = true);

// What may be intended but is seldom right, in Italian, each once: warnings, not refusals. A nature of operations
// with foreign parties (N2.1, N3.1-N3.4, N7) for an Italian client, reverse charge (N6.x) to a client without a
// partita IVA, the foreign clients' recipient code XXXXXXX for an Italian client, VAT charged under the flat-rate
// regime (RF19). Empty when nothing looks amiss.
QStringList issueWarnings(const IssueRequest& request);

} // namespace tallivo::einvoice
