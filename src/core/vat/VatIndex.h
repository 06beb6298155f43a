#pragma once

#include "core/archive/Archive.h"
#include "core/fatturapa/VatRows.h"

#include <QByteArrayView>
#include <QDate>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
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

// What a reading of the index found besides its invoices.
struct IndexState {
    bool present = false;    // whether the index exists at all
    bool incomplete = false; // begun after invoices it lacks: to be rebuilt
    int unreadLines = 0;     // lines that are no line of the index (edited by hand), left out
};

// The invoices of the index that `wanted` keeps (asked of each invoice's first line), in the order of the index, less
// those marked rejected or replaced. Read under the receipts register's lock, which every writer of the index holds, so
// that a batch under way is never half read; streamed, row by row. Throws ArchiveError.
struct IndexRead : IndexState {
    std::vector<IndexedInvoice> invoices;
};
// How much of an invoice a reader takes: none of it, its figures alone (side, file, type, dates and amounts), or all.
enum class Take { Nothing, Figures, Whole };
using Wanted = std::function<Take(VatSide side, QDate date, QDate registered)>; // asked by the scan's parts at once
IndexRead readVatIndex(const ProgramFolder& folder, const Wanted& wanted);

// A day as a number that orders as days do, yyyymmdd, and back.
constexpr int dayOf(int year, int month, int day) {
    return year * 10000 + month * 100 + day;
}
inline int dayOf(QDate date) {
    return date.isValid() ? dayOf(date.year(), date.month(), date.day()) : 0;
}
inline QDate dateOfDay(int day) {
    return day == 0 ? QDate() : QDate(day / 10000, day / 100 % 100, day % 100);
}

// A line of an invoice in the index as the registers and the settlement scan it: its figures, its texts left as the
// bytes of the file, nothing made that a line of a hundred thousand does not need.
struct ScannedLine {
    VatSide side = VatSide::Sales;
    int date = 0, registered = 0; // yyyymmdd (dayOf); `registered` is the date when the line gives none
    qint64 taxable = 0, tax = 0;  // cents, signed as they count: a credit note's taken away
    int column = 0;               // the rate or nature: its place in IndexScan::columns
    char chargeability = 0;       // 'I', 'D', 'S'
    bool reverseCharge = false;   // a nature N6.x
    bool first = false;           // the first line of its invoice; the others follow it
    qint64 at = 0;                // where the invoice's first line begins in the index
    qint64 lineAt = 0;            // where this line begins
    QByteArrayView file;          // valid during the call only
};

// The index held open as it was scanned, to read an invoice again where it begins: what is appended after the scan
// moves nothing, and a rebuilt index is a new file, so this one reads on as it was. Its own reader serves the thread
// that scanned; a window reading the lines it shows while a print reads them all takes a reader each (IndexReader).
class IndexFile {
public:
    // `only`: the side the scan read alone, the other's lines passed over as it passed them.
    IndexFile(std::unique_ptr<QFile> file, std::optional<VatSide> only);
    ~IndexFile();
    IndexFile(const IndexFile&) = delete;
    IndexFile& operator=(const IndexFile&) = delete;
    // The invoice whose first line begins at `at`, whole; nothing when no invoice begins there. Throws ArchiveError
    // when the file no longer reads.
    std::optional<IndexedInvoice> invoiceAt(qint64 at);

private:
    friend class IndexReader;
    struct State;
    std::unique_ptr<State> m;
};

// A reader of its own over an index held open: readers of one file read at once, each on one thread; invoices asked
// in order come from the stretch read last.
class IndexReader {
public:
    explicit IndexReader(std::shared_ptr<IndexFile> file);
    ~IndexReader();
    IndexReader(const IndexReader&) = delete;
    IndexReader& operator=(const IndexReader&) = delete;
    std::optional<IndexedInvoice> invoiceAt(qint64 at); // as IndexFile::invoiceAt

private:
    struct State;
    std::shared_ptr<IndexFile> m_file; // kept open
    std::unique_ptr<State> m;
};

struct IndexScan : IndexState {
    int parts = 1;                         // read at once, each by a reader of its own
    QStringList columns;                   // a line's column ("22%", "N4") by its place
    QSet<QByteArray> marked;               // the issued invoices rejected or replaced, by file
    std::vector<std::size_t> markedHashes; // the same by fileHash, in order: asked of every sale, a set costs more
    // A bit for each of 64K buckets of fileHash, set where a marked file falls: nearly every sale is told it is not
    // marked by one bit, where a search among the hashes mispredicts a branch at every step.
    std::vector<quint64> markedBuckets;
    std::shared_ptr<IndexFile> index; // none when there is no index

    // The invoice beginning at `at`, of a file whose hash is `file`, when it is marked: to be taken out of what was
    // counted before its mark came. Throws ArchiveError.
    std::optional<IndexedInvoice> markedAt(std::size_t file, qint64 at) const;
};
// What a scan keeps of an invoice's file to find it among the marked: eight bytes at a time, mixed by multiplying, as
// it is asked of every sale (the toolkit's hash, made to withstand chosen keys, costs several times more; a file is
// only ever confirmed by its name).
inline std::size_t fileHash(QByteArrayView file) {
    quint64 h = 0x9e3779b97f4a7c15ULL ^ quint64(file.size());
    qsizetype i = 0;
    for (; i + 8 <= file.size(); i += 8) {
        quint64 word = 0;
        std::memcpy(&word, file.data() + i, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    }
    if (i < file.size()) {
        quint64 word = 0;
        std::memcpy(&word, file.data() + i, std::size_t(file.size() - i));
        h ^= word;
    }
    h *= 0xc4ceb9fe1a85ec53ULL;
    return std::size_t(h ^ (h >> 29));
}
// Every line of an invoice in the index, in its order, marked ones too (the marks come after them: `marked` says
// which at the end); with `only`, those of one side alone, the other's passed over unread. A large index is read in
// parts at once, each on a thread of its own: `sinkOf(p)` is asked once for part p's reader, which is handed that
// part's lines in order; part 0 holds the beginning, and no invoice is in two parts (IndexScan::parts says how many
// there were). Under the receipts register's lock, as readVatIndex. Throws ArchiveError.
using LineSink = std::function<void(const ScannedLine&)>;
constexpr int kScanParts = 2;
// What a part's reader changes at every line lies this far from what the other's does (a cache line each): two cores
// writing into one line would pass it back and forth at every line.
constexpr std::size_t kPartApart = 64;
IndexScan scanVatIndex(const ProgramFolder& folder, const std::function<LineSink(int part)>& sinkOf,
                       std::optional<VatSide> only = std::nullopt);
// Where scans seek to cut the index in two: -1, the default, the middle of an index large enough to gain by it; 0
// never; another byte, from there on (the tests move it over the lines of a small index).
void setScanCut(qint64 from);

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
QStringList indexWarnings(const IndexState& read);

} // namespace tallivo::vat
