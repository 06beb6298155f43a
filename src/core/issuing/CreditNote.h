#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Layouts.h"
#include "core/archive/Record.h"
#include "core/issuing/IssuedRegister.h"
#include "core/issuing/Issuing.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// A credit note (TD04) on an invoice Tallivo issued: a receipts entry of its own, with the negative due, made and
// issued in one step. The window and tallivo-cli both start from draftCreditNote and end in issueCreditNote.
namespace tallivo::einvoice {

// The invoice issued for receipts entry `entry`, the latest when there are several; nothing when there is none.
// Throws ArchiveError.
std::optional<IssuedInvoice> issuedFor(const ProgramFolder& folder, qint64 entry);

// The number proposed for a document of `year`: the last one issued that year with its final digits moved on
// ("2026/15" after "2026/14", "FT 15/2026" after "FT 14/2026"), one not issued yet; "1" for the first.
QString nextDocumentNumber(const ProgramFolder& folder, int year);

struct CreditDraft {
    IssuedInvoice credited;
    Record entry{layouts::receipt()}; // the new receipts entry, not stored yet: creditEntry gives it its due
    IssueRequest request; // a TD04 of today linked to the invoice, with the invoice's lines; entry 0 until stored
};

// The credit note proposed for the invoice of receipts entry `entry`, its lines read back from the invoice's file as
// the issuing window holds them: the stamp duty charged to the client is left out (the rule writes it again when it is
// due), and a line the window could not hold (a discount, more than two decimals) becomes one of quantity 1 at its
// total. IssueRefused, with the reason in Italian, when the entry has no issued invoice, is a credit note itself, or
// its invoice's file does not read. Throws ArchiveError.
CreditDraft draftCreditNote(const ProgramFolder& folder, qint64 entry, QDate today);

// The new entry as the note `request` leaves it: its number and date, and the amount the note gives back as a
// negative due.
Record creditEntry(const CreditDraft& draft, const IssueRequest& request);

struct CreditIssued {
    qint64 entry = 0; // the new receipts entry
    Issued issued;
};

// Adds the new entry (creditEntry, through the receipts' save rules) and issues `request` for it, as issueInvoice
// does, under one lock of the register and all or nothing: the entry is appended under the register's rollback
// journal and stands only with its invoice, so a refusal or a failure leaves neither the entry nor the file (a
// counter once reserved stays spent, as for any issue). The lines are the request's: those proposed, as edited in
// the window, or others. IssueRefused, ArchiveError, OutputError.
CreditIssued issueCreditNote(const ProgramFolder& folder, const CreditDraft& draft, IssueRequest request, QDate today);

} // namespace tallivo::einvoice
