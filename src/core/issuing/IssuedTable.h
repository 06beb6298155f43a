#pragma once

#include "core/archive/Archive.h"
#include "core/issuing/IssuedRegister.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// The table of issued invoices the terminal prints and the window shows: each invoice with its total and its state,
// filtered by state and period.
namespace tallivo::einvoice {

struct IssuedFilter {
    std::optional<InvoiceState> state;
    QDate from, to; // of the invoice's date; invalid: no bound
};

struct IssuedRow {
    IssuedInvoice invoice;
    QString total; // as the file gives it ("1220.00"), empty when it cannot be read
    // Rejected more than five days ago: too late to send again with its number and date.
    bool tooLateToResend = false;
};

// The short names of the states for the terminal ("scartata", "non-consegnata"), and the state of one (its words
// too are taken, in any case).
QString stateKey(InvoiceState state);
std::optional<InvoiceState> stateFromKey(const QString& key);

// Throws ArchiveError when the register cannot be read.
std::vector<IssuedRow> issuedRows(const ProgramFolder& folder, const IssuedFilter& filter, QDate today);

// The days the exchange system leaves to send a rejected file again with the same number and date.
inline constexpr int kResendDays = 5;

// A rejected invoice whose rejection is more than kResendDays old on `today`: it must now be a new document.
bool tooLateToResend(const IssuedInvoice& invoice, QDate today);

} // namespace tallivo::einvoice
