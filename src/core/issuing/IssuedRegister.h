#pragma once

#include "core/archive/Archive.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The register of the invoices Tallivo issued, FattureEmesse.csv in the program folder: a line each, for the
// user's spreadsheet as much as for the checks against a number issued twice, and after it a line for each change of
// its state that the exchange system's messages bring, so that the file is the invoice's history.
namespace tallivo::einvoice {

inline const QString kIssuedFile = QStringLiteral("FattureEmesse.csv");

// Where an issued invoice stands with the exchange system.
enum class InvoiceState {
    ToSend,       // made, no message yet
    Delivered,    // RC
    NotDelivered, // MC: issued, waiting in the client's reserved area
    Rejected,     // NS
    Accepted,     // NE EC01
    Refused,      // NE EC02
    TermsExpired, // DT
    Replaced,     // rejected, then sent again
};
// "Da inviare", "Consegnata", ...: what the windows show and the register keeps.
QString stateText(InvoiceState state);
std::optional<InvoiceState> stateFromText(const QString& text);

// A change of state, as a message brought it.
struct StateChange {
    InvoiceState state = InvoiceState::ToSend;
    QString type;       // the message's type: RC, NS, MC, NE, DT, AT; "" for a change of ours (Replaced)
    QString at;         // the date and time the message gives, as it gives them
    QString sdiId;      // the exchange system's identifier of the file
    QStringList errors; // "00404 Fattura duplicata", or the client's reasons of a refusal
    QString message;    // the message's file among the attachments
};

struct IssuedInvoice {
    QString number;
    QDate date;
    QString client;
    QString file;                     // in the attachment folder
    qint64 entry = 0;                 // the receipts entry
    std::vector<StateChange> history; // oldest first

    InvoiceState state() const { return history.empty() ? InvoiceState::ToSend : history.back().state; }
};

// The invoices issued, oldest first, each with its history. A line whose file is not among the attachments is left
// out, and so is a change of state of no invoice listed before it. Throws ArchiveError when the register cannot be
// read.
std::vector<IssuedInvoice> readIssued(const ProgramFolder& folder);

// The state of each receipts entry's latest invoice, for a card that shows it at every entry: the register is read
// again only when it changed on disk (its size or time), and without looking for each file.
class EntryStates {
public:
    // Nothing for an entry without an issued invoice. Throws ArchiveError when the register cannot be read.
    std::optional<InvoiceState> of(const ProgramFolder& folder, qint64 entry);

private:
    qint64 m_size = -1;
    qint64 m_modified = -1;
    QHash<qint64, InvoiceState> m_states;
};

// The register's bytes as they stand (empty when there is none), and what one more invoice adds at its end (the
// heading too, for a register yet to be made).
QByteArray issuedBytes(const ProgramFolder& folder);
QByteArray issuedLine(const QByteArray& register_, const IssuedInvoice& invoice);
// The line of a change of the invoice's state.
QByteArray stateLine(const QByteArray& register_, const IssuedInvoice& invoice, const StateChange& change);

} // namespace tallivo::einvoice
