/*
 * Keeps, for each of four archives, a hash from the keys and codes a batch wants to the record
 * numbers that hold them, so lookups never need a full scan. Wanted collects what the batch looks
 * for, built by wantedBy and merged by want; any growth marks every archive for a full rescan.
 * refresh scans only the records past the last count read, and entry and card look up the results,
 * returning 0 for none. addEntry and addCard record what the batch itself writes.
 */
#include "core/incoming/BatchIndex.h"

#include "core/base/DateText.h"
#include "core/base/Windows1252.h"
#include "core/incoming/InvoiceRecords.h"

#include <algorithm>

namespace tallivo::einvoice {
namespace {

void insertSorted(std::vector<QByteArray>& list, const QByteArray& item) {
    // Keeps the list sorted and free of duplicates.
    const auto at = std::lower_bound(list.begin(), list.end(), item);
    if (at == list.end() || *at != item)
        list.insert(at, item);
}

bool containsSorted(const std::vector<QByteArray>& list, QByteArrayView item) {
    // A search on a view, so a stored field is compared without first being copied into a
    // QByteArray.
    const auto at = std::lower_bound(list.begin(), list.end(), item,
                                     [](const QByteArray& a, QByteArrayView b) { return QByteArrayView(a) < b; });
    return at != list.end() && QByteArrayView(*at) == item;
}

// The codes a party's card may hold it by, as the index keeps them.
QStringList codesOf(const Party& party) {
    QStringList codes;
    // The same code may come from more than one source, as a fiscal code equal to the partita IVA;
    // it is kept once.
    for (const QString& code : {party.italianVat(), party.fiscalCode.toUpper(), partyCode(party)})
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    return codes;
}

} // namespace

bool BatchIndex::Wanted::add(const Wanted& more) {
    bool grown = false;
    for (const QString& key : more.keys)
        if (!keys.contains(key)) {
            keys.insert(key);
            grown = true;
        }
    for (const std::vector<QByteArray>* from : {&more.dates, &more.codes}) {
        // Dates merge into dates and codes into codes.
        std::vector<QByteArray>& to = from == &more.dates ? dates : codes;
        for (const QByteArray& item : *from)
            if (!containsSorted(to, item)) {
                insertSorted(to, item);
                grown = true;
            }
    }
    return grown;
}

BatchIndex::Wanted BatchIndex::wantedBy(ArchiveKind registerKind, const Party& party,
                                        const std::vector<Invoice>& invoices) {
    Wanted w;
    for (const QString& code : codesOf(party))
        insertSorted(w.codes, cp1252::encode(code));
    for (const Invoice& inv : invoices) {
        w.keys.insert(registerKey(keyFieldsOf(registerKind, party, inv)));
        insertSorted(w.dates, cp1252::encode(dateText(inv.date)));
    }
    return w;
}

bool BatchIndex::want(const Wanted& more) {
    if (!m_wanted.add(more))
        return false;
    // Records read earlier were matched without the new wants, so every archive must be read again
    // from its start.
    for (Index& index : m_index)
        index.count = -1;
    return true;
}

void BatchIndex::forget(ArchiveKind kind) {
    m_index[int(kind)].count = -1;
}

void BatchIndex::clear() {
    m_wanted = Wanted();
    for (Index& index : m_index)
        index = Index();
}

void BatchIndex::refresh(ArchiveKind kind, RecordFile& file) {
    Index& index = m_index[int(kind)];
    const bool cards = kind == ArchiveKind::Clienti || kind == ArchiveKind::Fornitori;
    // An archive shorter than the count known, or one never read, is indexed again from its first
    // record.
    if (file.count() < index.count || index.count < 0) {
        index = Index();
        index.count = 0;
    }
    const RecordLayout& layout = archiveInfo(kind).layout;
    const int dateField = layout.indexOf(u"DataDoc"), vatField = layout.indexOf(u"PartitaIva"),
              codeField = layout.indexOf(u"CodFisc");
    Record record(layout);
    QByteArray upper;
    // Only the records past the last count are read.
    file.seek(index.count);
    while (!file.atEnd()) {
        file.readTransient(record);
        // The position after the read is the number stored; 0 always stands for "not found".
        const qint64 number = file.position();
        if (!cards) {
            // The cheap byte test on the date comes first, and the register key string is built
            // only for the few records that pass it.
            if (containsSorted(m_wanted.dates, record.trimmedView(dateField)))
                if (const QString key = registerKey(record); m_wanted.keys.contains(key))
                    index.keys.insert(key, number);
            continue;
        }
        const QByteArrayView vat = record.trimmedView(vatField);
        if (!vat.isEmpty() && containsSorted(m_wanted.codes, vat)) {
            const QString text = record.text(vatField);
            // When a code appears on several cards, the first card read wins.
            if (!index.keys.contains(text))
                index.keys.insert(text, number);
        }
        // Upper-cased to match the wanted codes, which are kept in upper case.
        upper = record.trimmedView(codeField).toByteArray().toUpper();
        if (!upper.isEmpty() && containsSorted(m_wanted.codes, upper)) {
            const QString text = record.text(codeField).toUpper();
            if (!index.byCodes.contains(text))
                index.byCodes.insert(text, number);
        }
    }
    index.count = file.count();
}

qint64 BatchIndex::entry(ArchiveKind registerKind, const QString& key) const {
    return m_index[int(registerKind)].keys.value(key, 0);
}

void BatchIndex::addEntry(ArchiveKind registerKind, const QString& key, qint64 number) {
    Index& index = m_index[int(registerKind)];
    index.keys.insert(key, number);
    // Raising the count makes a later refresh start past the record just written.
    index.count = std::max(index.count, number);
}

qint64 BatchIndex::card(ArchiveKind cardKind, const Party& party) const {
    const Index& index = m_index[int(cardKind)];
    // By partita IVA, else by codice fiscale (a company's is often its partita IVA), else by the code a card made
    // for a foreign party holds.
    if (const QString vat = party.italianVat(); !vat.isEmpty())
        if (const qint64 n = index.keys.value(vat, index.byCodes.value(vat, 0)))
            return n;
    for (const QString& code : {party.fiscalCode.toUpper(), partyCode(party)})
        if (!code.isEmpty())
            if (const qint64 n = index.byCodes.value(code, 0))
                return n;
    return 0;
}

void BatchIndex::addCard(ArchiveKind cardKind, const Party& party, qint64 number) {
    Index& index = m_index[int(cardKind)];
    // Each code goes in the same hash that refresh would fill from that card's fields.
    if (const QString vat = party.italianVat(); !vat.isEmpty())
        index.keys.insert(vat, number);
    for (const QString& code : {party.fiscalCode.toUpper(), partyCode(party)})
        if (!code.isEmpty())
            index.byCodes.insert(code, number);
    index.count = std::max(index.count, number);
}

} // namespace tallivo::einvoice
