#pragma once

#include "core/archive/Archive.h"
#include "core/archive/RecordFile.h"
#include "core/fatturapa/Invoice.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace tallivo::einvoice {

// What a batch of e-invoices looks for in the archives it holds: only the entries of its invoices and the cards
// of their parties, found from the stored bytes, so that a register of millions of operations is read through
// without a string made for each, and what is kept is bounded by the batch, never by the register.
class BatchIndex {
public:
    // What the batch looks for: its invoices' keys and dates, its parties' codes.
    struct Wanted {
        QSet<QString> keys;
        std::vector<QByteArray> dates; // sorted
        std::vector<QByteArray> codes; // sorted, upper case
        bool add(const Wanted& more);  // true when something was new
    };
    // What the invoices of a file look for, in the register and the cards of `registerKind`.
    static Wanted wantedBy(ArchiveKind registerKind, const Party& party, const std::vector<Invoice>& invoices);

    // Adds what is looked for; true when something was new, and the archives are then to be searched again.
    bool want(const Wanted& more);
    // Brings what is known of an archive up to its records; an archive shorter than known (a file undone) is read
    // again whole.
    void refresh(ArchiveKind kind, RecordFile& file);
    // Forgets an archive, to be read again whole; everything, for the next batch.
    void forget(ArchiveKind kind);
    void clear();

    // The entry of an invoice's key, or 0.
    qint64 entry(ArchiveKind registerKind, const QString& key) const;
    void addEntry(ArchiveKind registerKind, const QString& key, qint64 number);
    // The card of a party by its partita IVA, else its codice fiscale, else its foreign VAT number; or 0.
    qint64 card(ArchiveKind cardKind, const Party& party) const;
    void addCard(ArchiveKind cardKind, const Party& party, qint64 number);
    void setCount(ArchiveKind kind, qint64 count) { m_index[int(kind)].count = count; }

private:
    struct Index {
        qint64 count = -1;
        QHash<QString, qint64> keys;    // register: party|number|date -> record; cards: PartitaIva -> record
        QHash<QString, qint64> byCodes; // cards: CodFisc -> record
    };
    Index m_index[4];
    Wanted m_wanted;
};

} // namespace tallivo::einvoice
