#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "core/fatturapa/Invoice.h"

#include <QString>

// How an invoice becomes records: the card of its party and its register entry.
namespace tallivo::einvoice {

// The description of the original among an entry's attachments.
inline const QString kOriginalDescription = QStringLiteral("Fattura elettronica originale");

// What identifies the party in the cards' and the register's codice fiscale field: its codice fiscale, else its
// Italian partita IVA, else its foreign VAT number with its country ("DE123456789"), as the field holds it.
QString partyCode(const Party& p);

// The card of a party not yet in the archive, as its window would save it.
Record cardOf(ArchiveKind kind, const Party& p);

// The fields that tell an invoice's entry from every other: its party's code, its number and its date.
Record keyFieldsOf(ArchiveKind kind, const Party& p, const Invoice& inv);
// Those fields as one key.
QString registerKey(const Record& entry);

// The entry of an invoice, its original attached under `attachment`.
Record entryOf(ArchiveKind kind, const Party& p, const Invoice& inv, const QString& attachment);

} // namespace tallivo::einvoice
