#pragma once

#include "core/archive/Archive.h"
#include "core/archive/BatchJournal.h"
#include "core/archive/RecordFile.h"
#include "core/base/InputFile.h"
#include "core/fatturapa/Invoice.h"
#include "core/fatturapa/InvoiceReader.h"
#include "core/fatturapa/VatRows.h"
#include "core/incoming/BatchIndex.h"
#include "core/incoming/Identity.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>
#include <vector>

namespace tallivo::einvoice {

// What became of one invoice of a file, or of a file refused whole.
struct InvoiceOutcome {
    enum class Kind { Registered, AlreadyPresent, Refused };
    Kind kind = Kind::Refused;
    QString file;
    int index = 0;           // the invoice's place in its file, from 1; 0 for a file refused whole
    ArchiveKind register_{}; // Incassi or Pagamenti
    qint64 number = 0;       // the register entry
    ArchiveKind cards{};     // Clienti or Fornitori
    qint64 card = 0;         // the party's card
    bool newCard = false;    // the card was made by this import
    QString reason;          // why the file was refused
    bool signedFile = false; // taken out of a .p7m, its signature not checked
    QString original;        // the name the original is attached under

    // The tab-separated line tallivo-cli prints.
    QString line() const;
};

// Whether a file's name says it is an e-invoice: .xml, or .p7m for a signed one, in any case of letters.
bool hasInvoiceExtension(const QString& name);
// The .xml and .p7m files of the paths: a file as it is, a folder's such files in name order (not its
// subfolders).
QStringList invoiceFiles(const QStringList& paths);

// Imports FatturaPA files into the cards and registers, each file whole or not at all: its entries, the card
// of its party when there is none yet, and the original file among the attachments (under a name of its own:
// never over another file). An invoice already in its register (same party, number and date) is left out and
// said to be there, so that importing a folder twice adds nothing.
//
// Files are imported in batches: the four archives stay locked from the first file that writes to commit(),
// which makes the batch's records and originals durable (each synced, no other program's data) and lets the
// archives go. What was not committed is undone, records and originals alike, by the destructor, a signal or the
// next access (the archives' journals and the batch's journal of its originals).
class InvoiceImporter {
public:
    InvoiceImporter(const ProgramFolder& folder, Identity us);
    ~InvoiceImporter();
    InvoiceImporter(const InvoiceImporter&) = delete;
    InvoiceImporter& operator=(const InvoiceImporter&) = delete;

    // Reads the files of the coming batch ahead (on every core): the archives are then searched once for all
    // their invoices and parties, and importFile takes each file as read here.
    void readAhead(const QStringList& paths);
    // The outcomes of one file: an entry each of its invoices, or one refusal; they stand once committed.
    // Throws ArchiveError when an archive cannot be used: nothing of that file is then written, and the files
    // before it in the batch are still there to commit.
    std::vector<InvoiceOutcome> importFile(const QString& path);
    // Makes the files imported since the last commit durable. Throws ArchiveError; the batch is then undone.
    void commit();

private:
    using Parsed = std::variant<InvoiceFile, Refused>;
    struct Read {
        WholeInput input;
        Parsed parsed;
    };
    Read readFile(const QString& path) const;
    BatchIndex::Wanted wantedBy(const Parsed& parsed) const;
    bool isUs(const Party& p) const;
    void want(const BatchIndex::Wanted& more);
    std::vector<InvoiceOutcome> importParsed(const QString& path, const InvoiceFile& file, const QByteArray& original);
    void openAll();
    void appendTo(ArchiveKind kind, const Record& record);
    void rollback();

    struct Open {
        std::unique_ptr<RecordFile> file;
        bool appending = false;
    };
    ProgramFolder m_folder;
    Identity m_us;
    BatchIndex m_index;
    QHash<QString, Read> m_ahead;
    Open m_open[4];
    bool m_opened = false;
    std::unique_ptr<batchjournal::Writer> m_journal; // the originals of the batch
    std::vector<VatRow> m_vatRows;                   // the batch's lines of the VAT index, appended at its commit
};

} // namespace tallivo::einvoice
