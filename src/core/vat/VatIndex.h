#pragma once

#include "core/archive/Archive.h"
#include "core/fatturapa/VatRows.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The VAT index read back (IVA.csv, kept by the issue, the import and the exchange system's messages; VatRows.h),
// and made again from the invoices' files.
namespace tallivo::vat {

using einvoice::VatRow;
using einvoice::VatSide;

// A rate or a nature of an invoice, its amounts signed as they count: a credit note's taken away.
struct VatAmount {
    QString rate;       // "22.00", or empty beside a nature
    QString nature;     // "N2.2"
    qint64 taxable = 0; // cents
    qint64 tax = 0;
    QString chargeability; // I, D, S

    // The column it goes in: "22%" for a rate, the nature's code for a nature.
    QString column;
    bool reverseCharge() const { return nature.startsWith(QLatin1String("N6")); }
};

struct IndexedInvoice {
    VatSide side = VatSide::Sales;
    QString file;
    qint64 entry = 0;
    QString type, number;
    QDate date, registered;
    QString party, vat, fiscalCode;
    std::vector<VatAmount> amounts;

    bool creditNote() const;
    qint64 total() const; // taxable and tax of every amount
};

// The invoices of the index that `wanted` keeps (asked of each invoice's first line), in the order of the index, less
// those marked rejected or replaced. Read under the receipts register's lock, which every writer of the index holds, so
// that a batch under way is never half read; streamed, row by row. `present` says whether the index exists at all.
// Throws ArchiveError.
struct IndexRead {
    std::vector<IndexedInvoice> invoices;
    bool present = false;
    bool incomplete = false; // begun after invoices it lacks: to be rebuilt
    int unreadLines = 0;     // lines that are no line of the index (edited by hand), left out
};
// How much of an invoice a reader takes: none of it, its figures alone (side, file, type, dates and amounts), or all.
enum class Take { Nothing, Figures, Whole };
using Wanted = std::function<Take(VatSide side, QDate date, QDate registered)>;
IndexRead readVatIndex(const ProgramFolder& folder, const Wanted& wanted);

// Makes the index again from the files: the issued invoices of FattureEmesse.csv with their rejections and
// replacements, and the originals imported into the receipts and payments registers; written whole. `progress` is
// told the files read out of the total. Throws ArchiveError, OutputError.
struct RebuildOutcome {
    int invoices = 0;
    QStringList unreadable; // files that could not be read as invoices, left out
};
RebuildOutcome rebuildVatIndex(const ProgramFolder& folder, const std::function<void(int, int)>& progress = {});

// What the registers say of a folder whose index is missing, or lacks the invoices made before it.
inline const QString kIndexMissingText =
    QStringLiteral("L'indice IVA (IVA.csv) non c'è ancora: le fatture emesse o importate prima vanno lette con "
                   "\"Ricostruisci indice IVA\".");
inline const QString kIndexIncompleteText =
    QStringLiteral("L'indice IVA non comprende le fatture emesse o importate prima della sua creazione: ricostruirlo "
                   "con \"Ricostruisci indice IVA\".");
// The warnings of an index as read: missing, incomplete, lines that do not read.
QStringList indexWarnings(const IndexRead& read);

} // namespace tallivo::vat
