#pragma once

#include "core/issuing/OutgoingInvoice.h"

#include <QDate>
#include <QLatin1StringView>
#include <QStringList>

#include <functional>
#include <vector>

namespace tallivo::einvoice {

// One check an invoice must pass before it is written: a row of the one table below. `code` is the exchange
// system's code of the check it makes before the exchange system does (from its published list of checks), empty
// for a check of ours or of the schema: what the cards lack, a character the file cannot hold, a value outside the
// schema's type. A row checks either the whole invoice (`invoice`) or each of its lines (`line`, whose messages the
// table puts after "Riga N: "); each adds its Italian messages, naming the field, for what fails.
//
// Some of the exchange system's checks hold by the way the file is written and have no row: the format follows the
// recipient code's length and the root's version follows the format (00427, 00428), a PEC is written only beside
// 0000000 (00426), the summary has one block for each rate and nature of the lines (00419, 00429, 00430), and the
// chargeability is written only for VAT charged (00420).
struct InvoiceCheck {
    using InvoiceTest = std::function<void(const IssueRequest&, QDate today, QStringList& problems)>;
    using LineTest = std::function<void(const OutLine&, const IssueRequest&, QStringList& problems)>;

    QLatin1StringView code; // "00400"
    QString what;           // what it checks, as the window and the file name it
    bool ofBuyer = false;   // checks the client's card: not run for a client without a card
    InvoiceTest invoice;
    LineTest line;

    // This row's messages for `request`, in the order of the invoice.
    QStringList problems(const IssueRequest& request, QDate today) const;
};

// Every row, in the order of the invoice: seller, client, recipient, document, public order, lines, summary,
// payment; the rows of the lines together.
const std::vector<InvoiceCheck>& invoiceChecks();

// Everything that keeps an invoice from being written: every failed row's messages, each once, in the order of the
// invoice (the lines' rows line by line). Empty when the invoice may be written. `buyerKnown` false: the client has
// no card, which the caller says in its own words; the rows of the client's card are not run.
QStringList invoiceProblems(const IssueRequest& request, QDate today, bool buyerKnown = true);

// What may be intended but is seldom right, in Italian, each once: warnings, not refusals. A nature of operations
// with foreign parties (N2.1, N3.1-N3.4, N7) for an Italian client, reverse charge (N6.x) to a client without a
// partita IVA, the foreign clients' recipient code XXXXXXX for an Italian client, VAT charged under the flat-rate
// regime (RF19). Empty when nothing looks amiss.
QStringList issueWarnings(const IssueRequest& request);

} // namespace tallivo::einvoice
