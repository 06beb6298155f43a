#pragma once

#include "core/archive/Archive.h"
#include "core/base/Durability.h"

#include <QString>

#include <optional>

// Where each client receives its invoices, kept in Destinatari.ini by the client's partita IVA or codice fiscale (a
// card without codes by its name, with the country and identifier of the client abroad): the client's card has no
// field for it, and no record byte changes.
namespace tallivo::einvoice {

inline const QString kRecipientsFile = QStringLiteral("Destinatari.ini");
// The code of a client that has none: the invoice waits in the client's reserved area.
inline const QString kNoRecipientCode = QStringLiteral("0000000");
// The code of a client abroad, which the exchange system does not deliver to.
inline const QString kForeignRecipientCode = QStringLiteral("XXXXXXX");

struct Recipient {
    QString code; // CodiceDestinatario: 7 characters, or a public administration's 6-character office code
    QString pec;  // PECDestinatario, optional
    // The country and identifier of a client abroad whose card has no codes, given the first time it is invoiced.
    // Initialised here, so that a recipient may still be written as its code and PEC alone.
    QString country = {}, foreignId = {};
};

// The key of a client: its partita IVA, else its codice fiscale.
QString recipientKey(const QString& vat, const QString& fiscalCode);

// What is kept for that client, if anything. Throws ArchiveError when a link or a folder stands at the name.
std::optional<Recipient> readRecipient(const ProgramFolder& folder, const QString& key);
// Keeps a client's recipient, every other client's as it was; the file is written whole (OutputError).
void writeRecipient(const ProgramFolder& folder, const QString& key, const Recipient& recipient,
                    Durability durability = Durability::Now);

// A public administration's office code makes the file an FPA12; every other file is an FPR12.
QString formatOf(const Recipient& recipient);
// The exchange system delivers to the PEC only a client without a code: beside any other code the file names none.
bool pecDelivers(const Recipient& recipient);
// Said to the user when a PEC is kept but not written, because the client has a code; nothing otherwise.
std::optional<QString> unusedPecText(const Recipient& recipient);

} // namespace tallivo::einvoice
