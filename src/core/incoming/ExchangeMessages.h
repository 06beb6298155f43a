#pragma once

#include "core/archive/Archive.h"
#include "core/issuing/IssuedRegister.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The exchange system's messages about the invoices Tallivo issued (delivered, rejected with its errors, not
// delivered, the administration's outcome, terms expired, transmission certified), read as hostile input like any
// file from outside, matched to the issued invoice they name and applied to its state: the original kept beside the
// invoice among the attachments, a line of the change added to the register of issued invoices, all or nothing
// with the batch journal.
namespace tallivo::einvoice {

struct ExchangeMessage {
    QString type;        // RC, NS, MC, NE, DT, AT
    QString invoiceFile; // the file it is about, as it names it (perhaps with ".p7m")
    QString sdiId;
    QString at; // the date and time it gives (received, or delivered), as it gives them
    QStringList errors;
    QString outcome; // NE: EC01 accepted, EC02 refused
};

// Whether a document is one of the exchange system's messages, by the name of its first element; for telling
// them from invoices among the files given together. Reads no more than the start of the file.
bool isExchangeMessage(const QByteArray& start);
bool isExchangeMessageFile(const QString& path);

// The message a document holds; nothing, with the reason in Italian, when it is none or cannot be read.
std::optional<ExchangeMessage> readExchangeMessage(const QByteArray& bytes, QString& problem);

// The state a message brings.
InvoiceState stateOf(const ExchangeMessage& m);

// Why a message may not change an invoice's history (a repeat, a message that contradicts the state), or nothing.
std::optional<QString> transitionProblem(const IssuedInvoice& invoice, const ExchangeMessage& m);

// What became of one file of messages.
struct MessageOutcome {
    QString path;
    bool applied = false;
    ExchangeMessage message;
    QString invoiceFile; // the issued invoice's file, once found
    QString problem;     // why it was not applied

    // One line for the terminal, tab-separated: the file, "notifica", the type, the invoice and its new state; or
    // the file, "non applicata" and the reason.
    QString line() const;
    // One sentence for the windows: "IT01234567897_00001.xml: Consegnata (RC)", or the message's file and why it
    // was not applied.
    QString text() const;
};

// What a run of messages did, for a window: how many were applied, then a line each.
QString messagesSummary(const std::vector<MessageOutcome>& outcomes);

// Applies the messages of `paths` in one batch, under the receipts register's lock: every message that can be
// applied is, the others are said with their reason. Throws ArchiveError or OutputError when the folder cannot be
// written, leaving nothing of the batch.
std::vector<MessageOutcome> applyExchangeMessages(const ProgramFolder& folder, const QStringList& paths);

} // namespace tallivo::einvoice
