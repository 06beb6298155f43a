#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "core/base/Failure.h"
#include "core/issuing/OutgoingInvoice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The issuing of an invoice for a receipts entry: what it starts from, and the one step that writes it.
namespace tallivo::einvoice {

// The description an issued invoice is attached under.
inline const QString kIssuedDescription = QStringLiteral("Fattura elettronica emessa");

// The client's card of an entry: by the entry's codice fiscale (the card's codice fiscale or partita IVA), else
// by the name. Nothing when none is found. Throws ArchiveError.
struct ClientCard {
    qint64 number = 0;
    Record card;
};
std::optional<ClientCard> findClient(const ProgramFolder& folder, const Record& entry);

// "Il cliente "Rossi Mario" non è nell'anagrafica clienti ..." for an entry whose client has no card.
QString clientNotFoundText(const Record& entry);

// What an issue starts from: the entry, its client's card, the business's data and the client's recipient as
// kept (Destinatari.ini); the invoice proposed for the entry. A client abroad, or one whose card has no codes, gets
// the nature of natureAbroad unless `vatGiven` (the seller's rate or nature stands for this invoice), no withholding,
// and XXXXXXX as its code when none is kept.
IssueRequest draftRequest(const Business& seller, const Record& entry, qint64 entryNumber, const Record& clientCard,
                          const std::optional<Recipient>& recipient, bool vatGiven = false);

// When the invoice's VAT falls due, as proposed: a public administration (a 6-character office code) pays it to the
// treasury itself unless the invoice carries a withholding, the cash-basis regime (RF17) when the invoice is paid,
// otherwise at once.
QString proposedChargeability(const Business& seller, const IssueRequest& request);

// The first attachment slot of the entry that is free (1 to 3), or 0.
int freeSlot(const Record& entry);
inline const QString kNoFreeSlotText =
    QStringLiteral("La scheda ha già tre file allegati: per allegare la fattura elettronica liberare prima un posto "
                   "(pulsante File della scheda).");

// Why the invoice would repeat one issued before: its number issued already in the same year, or an invoice
// issued already for the same entry; nothing when it repeats none. Throws ArchiveError.
std::optional<QString> repeatOf(const ProgramFolder& folder, const IssueRequest& request, const Record& entry);

// Everything that keeps the invoice asked for `entry` from being issued, in Italian, each once and in the order of
// the invoice: a client without a card, what the invoice lacks or carries wrong (the seller's data, the client's
// card, the schema's values, the exchange system's checks), a type that does not fit the entry. Empty when it may be
// issued. The one pre-check of an invoice: the window and tallivo-cli ask it before anything else, and
// issueInvoice asks it again of the entry as stored, under the register's lock.
QStringList issueProblems(const IssueRequest& request, const Record& entry, QDate today);

// An issue refused before anything was written: every reason, or the repeat the user did not confirm.
class IssueRefused : public Failure {
public:
    IssueRefused(QStringList reasons, bool repeat = false);
    const QStringList& reasons() const { return m_reasons; }
    bool repeat() const { return m_repeat; }
    QString userText() const override;
    FailureKind kind() const override { return FailureKind::Refused; }

private:
    QStringList m_reasons;
    bool m_repeat;
};

// An invoice whose file the official schema refuses: a fault of the program, said as such.
inline const QString kSchemaRefusedText =
    QStringLiteral("la fattura non è stata creata: il file non rispetta lo schema FatturaPA (dettagli nel registro)");

struct Issued {
    QString path;        // the file written
    QString progressive; // its ProgressivoInvio
    Record entry;        // the entry as saved
    Totals totals;
};

// Issues the invoice: checks it (issueProblems, IssueRefused), keeps the client's recipient, reserves the next sending
// counter (Azienda.ini written whole: never used again, even when what follows fails), writes the file into the
// attachment folder, records it in the register of issued invoices and attaches it to the entry in a free slot, saved
// through the receipts' save rules; the entry's due becomes the total when asked. The receipts register stays locked
// throughout. A failure after the counter undoes the file and the register's line, so that no attachment names a
// missing file (ArchiveError, OutputError); a kill is undone by the next access.
Issued issueInvoice(const ProgramFolder& folder, const IssueRequest& request, QDate today);
// The same on the receipts register already open for writing and locked, for an action that does more under the same
// lock: an entry it appended in that cycle (an append begun and not committed) is made to stand with the invoice, at
// the same commit point.
Issued issueOn(const ProgramFolder& folder, RecordFile& receipts, const IssueRequest& request, QDate today);

} // namespace tallivo::einvoice
