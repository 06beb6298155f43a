/*
 * Rebuilds the VAT index from the invoices' files while the receipts register is held for writing.
 * Issued invoices go first: each file's invoices are written as rows, with the registration date
 * taken from their receipts entry, followed by a mark for each rejection or replacement in their
 * history. Imported originals follow, found among the attachments of receipts and payments entries
 * and matched to their invoice by document number and date. Files keeps the last file read, and
 * the output is written header first and committed only at the end.
 */
#include "core/archive/ArchiveError.h"
#include "core/archive/Layouts.h"
#include "core/archive/Record.h"
#include "core/attachments/Attachments.h"
#include "core/base/DateText.h"
#include "core/base/InputFile.h"
#include "core/base/OutputFile.h"
#include "core/fatturapa/InvoiceReader.h"
#include "core/incoming/InvoiceRecords.h"
#include "core/issuing/IssuedRegister.h"
#include "core/vat/VatIndex.h"

#include <QHash>

namespace tallivo::vat {
namespace {

using einvoice::kVatIndexFile;
using einvoice::VatMark;

// An entry of a register whose invoice was imported: the original among its attachments.
struct ImportedEntry {
    VatSide side;
    qint64 number;
    QString file;
    Record entry;
};

// The name of the first attachment slot described as the original and not empty; empty when no
// slot has one.
QString importedOriginal(const Record& entry) {
    for (const auto& slot : attachments::kSlots)
        if (entry.text(QStringView(slot[1])) == einvoice::kOriginalDescription &&
            !entry.text(QStringView(slot[0])).isEmpty())
            return entry.text(QStringView(slot[0]));
    return {};
}

// Reads every record from the start and keeps, as the entry's number, the position after its read;
// the issued invoices' entries are sought at number − 1 in the same way.
std::vector<ImportedEntry> importedEntries(RecordFile& file, ArchiveKind kind, VatSide side) {
    std::vector<ImportedEntry> found;
    Record entry(archiveInfo(kind).layout);
    file.seek(0);
    while (!file.atEnd()) {
        file.read(entry);
        if (const QString original = importedOriginal(entry); !original.isEmpty())
            found.push_back({side, file.position(), original, entry});
    }
    return found;
}

// A file read once for all the entries it gave.
class Files {
public:
    explicit Files(const ProgramFolder& folder) : m_folder(folder) {}
    // Only a new name reads again: the same name asked twice in a row gives the file already
    // parsed, or null again for one that did not read or parse.
    const einvoice::InvoiceFile* get(const QString& name) {
        if (name != m_name) {
            m_name = name;
            const WholeInput input =
                readWholeInput(attachments::filePath(m_folder, name), einvoice::kMaxInvoiceBytes, Links::Refuse);
            m_file.reset();
            if (input.status == InputStatus::Ok)
                if (auto read = einvoice::readInvoice(input.bytes);
                    auto* file = std::get_if<einvoice::InvoiceFile>(&read))
                    m_file = std::move(*file);
        }
        return m_file ? &*m_file : nullptr;
    }

private:
    const ProgramFolder& m_folder;
    QString m_name;
    std::optional<einvoice::InvoiceFile> m_file;
};

} // namespace

RebuildOutcome rebuildVatIndex(const ProgramFolder& folder, const std::function<void(int, int)>& progress) {
    folder.beforeWrite();
    // Under the lock every writer of the index holds: no issue, import or message runs meanwhile.
    return withArchive(folder, ArchiveKind::Incassi, Access::Write, [&](RecordFile& receipts) {
        RebuildOutcome outcome;
        const std::vector<einvoice::IssuedInvoice> issued = einvoice::readIssued(folder);
        std::vector<ImportedEntry> imported = importedEntries(receipts, ArchiveKind::Incassi, VatSide::Sales);
        // The payments register is only read, inside the receipts register's write lock.
        withArchive(folder, ArchiveKind::Pagamenti, Access::Read, [&](RecordFile& payments) {
            for (ImportedEntry& e : importedEntries(payments, ArchiveKind::Pagamenti, VatSide::Purchases))
                imported.push_back(std::move(e));
        });
        // Counts entries, not invoices: step runs once for each entry, readable or not, so done
        // ends at total.
        const int total = int(issued.size() + imported.size());
        int done = 0;
        const auto step = [&] {
            if (progress)
                progress(++done, total);
        };
        // Written as read, an invoice at a time: memory stays flat however many there are.
        OutputFile out(folder.file(kVatIndexFile));
        QIODevice& device = out.open();
        const auto put = [&](const std::vector<VatRow>& rows) {
            if (device.write(einvoice::vatIndexLines(QByteArrayLiteral("\n"), rows)) < 0)
                out.abandon();
        };
        // The heading goes with no separator, and every later write begins with "\n", so each
        // invoice's rows start on a line of their own.
        if (device.write(einvoice::vatIndexLines({}, {})) < 0)
            out.abandon();
        Files files(folder);
        Record entry(layouts::receipt());
        for (const einvoice::IssuedInvoice& i : issued) {
            const einvoice::InvoiceFile* file = files.get(i.file);
            if (!file) {
                outcome.unreadable.append(i.file);
                step();
                continue;
            }
            QDate registered;
            // An entry number of 0 or past the register's end leaves the registration date
            // invalid.
            if (i.entry >= 1 && i.entry <= receipts.count()) {
                receipts.seek(i.entry - 1);
                receipts.read(entry);
                registered = parseDateText(entry.text(u"Data"));
            }
            for (const einvoice::Invoice& invoice : file->invoices) {
                put(einvoice::vatRowsOf(VatSide::Sales, *file, invoice, i.file, i.entry, registered));
                ++outcome.invoices;
            }
            // The marks are written after the invoice's rows, since readers take a marked invoice
            // out only once its mark has come.
            for (const einvoice::StateChange& c : i.history)
                if (c.state == einvoice::InvoiceState::Rejected || c.state == einvoice::InvoiceState::Replaced)
                    put({einvoice::vatMarkOf(VatSide::Sales, i.file,
                                             c.state == einvoice::InvoiceState::Rejected ? VatMark::Rejected
                                                                                         : VatMark::Replaced)});
            step();
        }
        for (const ImportedEntry& e : imported) {
            const einvoice::InvoiceFile* file = files.get(e.file);
            if (!file) {
                // A file named both by an issued invoice and by an imported entry is listed once
                // as unreadable.
                if (!outcome.unreadable.contains(e.file))
                    outcome.unreadable.append(e.file);
                step();
                continue;
            }
            const ArchiveKind kind = e.side == VatSide::Sales ? ArchiveKind::Incassi : ArchiveKind::Pagamenti;
            // The counterpart is the buyer for a sale and the seller for a purchase, as the
            // entry's key fields were made from it.
            const einvoice::Party& party = e.side == VatSide::Sales ? file->buyer : file->seller;
            // The invoice of the file the entry was made from: its number and date as the entry keeps them.
            for (const einvoice::Invoice& invoice : file->invoices) {
                const Record key = einvoice::keyFieldsOf(kind, party, invoice);
                // Only the first invoice whose number and date match is written; an entry that
                // matches none writes nothing and is not reported as unreadable.
                if (key.text(u"NumDoc") != e.entry.text(u"NumDoc") || key.text(u"DataDoc") != e.entry.text(u"DataDoc"))
                    continue;
                put(einvoice::vatRowsOf(e.side, *file, invoice, e.file, e.number,
                                        parseDateText(e.entry.text(u"Data"))));
                ++outcome.invoices;
                break;
            }
            step();
        }
        // Reached only when every entry has been written; an exception thrown earlier leaves the
        // index uncommitted.
        out.commit();
        return outcome;
    });
}

} // namespace tallivo::vat
