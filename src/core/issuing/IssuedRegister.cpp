/*
 * Reads and extends the CSV register of issued invoices. issuedBytes fetches the raw bytes,
 * readIssued and EntryStates::of parse them, and issuedLine and stateLine build the text a caller
 * appends. A row whose sixth cell (Stato) is empty is an invoice line. A row with a state is a
 * change to the earlier invoice whose file, in the fourth cell, matches. kStates gives the words
 * kept for each state and is read both ways.
 */
#include "core/issuing/IssuedRegister.h"

#include "core/archive/ArchiveError.h"
#include "core/attachments/Attachments.h"
#include "core/base/Csv.h"
#include "core/base/DateText.h"
#include "core/base/InputFile.h"
#include "core/base/OutputFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <utility>

namespace tallivo::einvoice {
namespace {

// A register larger than this reads as TooLarge, which issuedBytes reports as a damaged register.
constexpr qint64 kMaxBytes = 64 << 20;
const QByteArray kHeader =
    "Numero,Data,Cliente,File,Scheda,Stato,Tipo messaggio,Data e ora,Identificativo SdI,Errori,Messaggio\r\n";

// These words are written into the register and parsed back, so changing one leaves older lines
// with no state: their changes are skipped.
constexpr std::pair<InvoiceState, const char16_t*> kStates[] = {
    {InvoiceState::ToSend, u"Da inviare"},
    {InvoiceState::Delivered, u"Consegnata"},
    {InvoiceState::NotDelivered, u"Non consegnata (nell'area riservata del cliente)"},
    {InvoiceState::Rejected, u"Scartata"},
    {InvoiceState::Accepted, u"Accettata"},
    {InvoiceState::Refused, u"Rifiutata"},
    {InvoiceState::TermsExpired, u"Decorsi i termini"},
    {InvoiceState::Replaced, u"Sostituita"},
};

// An empty register gets the heading first. A register whose last line lacks its end gets a CRLF
// so that the new line does not join it.
QByteArray lineEnd(const QByteArray& register_) {
    if (register_.isEmpty())
        return kHeader;
    return register_.endsWith('\n') ? QByteArray() : QByteArray("\r\n");
}

// Both line kinds begin with these five cells, so a state line carries the file cell that ties it
// to its invoice.
QByteArray invoiceCells(const IssuedInvoice& i) {
    return csvCell(i.number) + ',' + csvCell(dateText(i.date)) + ',' + csvCell(i.client) + ',' + csvCell(i.file) + ',' +
           QByteArray::number(i.entry);
}

} // namespace

QString stateText(InvoiceState state) {
    for (const auto& [s, text] : kStates)
        if (s == state)
            return QString::fromUtf16(text);
    return {};
}

std::optional<InvoiceState> stateFromText(const QString& text) {
    for (const auto& [s, words] : kStates)
        if (text == QStringView(words))
            return s;
    return std::nullopt;
}

// A missing register is empty, so a new folder reads as no invoices. TooLarge and Unreadable leave
// the switch and throw as Damaged.
QByteArray issuedBytes(const ProgramFolder& folder) {
    const WholeInput input = readWholeInput(folder.file(kIssuedFile), kMaxBytes, Links::Refuse);
    switch (input.status) {
    case InputStatus::Ok:
        return input.bytes;
    case InputStatus::Missing:
        return {};
    case InputStatus::NotRegular:
        throw ArchiveError(QStringLiteral("%1: non è un file normale").arg(folder.file(kIssuedFile)),
                           ArchiveError::Cause::NotRegular, kIssuedFile);
    case InputStatus::TooLarge:
    case InputStatus::Unreadable:
        break;
    }
    throw ArchiveError(QStringLiteral("%1: non si legge").arg(folder.file(kIssuedFile)), ArchiveError::Cause::Damaged,
                       kIssuedFile);
}

std::vector<IssuedInvoice> readIssued(const ProgramFolder& folder) {
    QByteArray bytes = issuedBytes(folder);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    std::vector<IssuedInvoice> issued;
    QHash<QString, std::size_t> byFile;
    CsvRow row;
    bool header = true;
    while (reader.next(row, 16)) {
        // The first row is taken as the heading whatever it holds. Cut rows and rows under five
        // cells are skipped.
        if (std::exchange(header, false) || row.cut || row.cells.size() < 5)
            continue;
        const QString stateCell = row.cells.value(5);
        if (!stateCell.isEmpty()) {
            // A change of state, of the invoice the line names.
            const auto found = byFile.constFind(row.cells[3]);
            const std::optional<InvoiceState> state = stateFromText(stateCell);
            if (found == byFile.cend() || !state)
                continue;
            StateChange change{*state, row.cells.value(6), row.cells.value(7), row.cells.value(8),
                               {},     row.cells.value(10)};
            // Written joined by " | ". An empty cell gives no errors rather than one empty string.
            if (!row.cells.value(9).isEmpty())
                change.errors = row.cells[9].split(QStringLiteral(" | "));
            issued[*found].history.push_back(std::move(change));
            continue;
        }
        // A number that does not parse gives entry 0.
        IssuedInvoice i{row.cells[0], parseDateText(row.cells[1]), row.cells[2],
                        row.cells[3], row.cells[4].toLongLong(),   {}};
        if (attachments::isStored(folder, i.file)) {
            byFile.insert(i.file, issued.size());
            issued.push_back(i);
        }
    }
    return issued;
}

// The cache is refreshed whenever size or time differ. The initial -1 values force the first read,
// and a missing register counts as size 0, time 0.
std::optional<InvoiceState> EntryStates::of(const ProgramFolder& folder, qint64 entry) {
    const QFileInfo info(folder.file(kIssuedFile));
    const qint64 size = info.exists() ? info.size() : 0;
    const qint64 modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    if (size != m_size || modified != m_modified) {
        QByteArray bytes = issuedBytes(folder);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer);
        QHash<qint64, QString> latest;            // each entry's latest invoice
        QHash<QString, InvoiceState> stateOfFile; // each invoice's state as the lines leave it
        CsvRow row;
        bool header = true;
        while (reader.next(row, 16)) {
            if (std::exchange(header, false) || row.cut || row.cells.size() < 5)
                continue;
            if (const QString state = row.cells.value(5); state.isEmpty()) {
                // A later invoice line of the same entry overwrites the earlier one, so the last
                // in file order wins. Unlike readIssued, attachments are not checked.
                latest.insert(row.cells[4].toLongLong(), row.cells[3]);
                stateOfFile.insert(row.cells[3], InvoiceState::ToSend);
            } else if (const std::optional<InvoiceState> s = stateFromText(state)) {
                stateOfFile.insert(row.cells[3], *s);
            }
        }
        m_states.clear();
        for (auto it = latest.cbegin(); it != latest.cend(); ++it)
            m_states.insert(it.key(), stateOfFile.value(it.value(), InvoiceState::ToSend));
        m_size = size;
        m_modified = modified;
    }
    const auto found = m_states.constFind(entry);
    return found == m_states.cend() ? std::nullopt : std::optional<InvoiceState>(*found);
}

// register_ only picks the prefix. The caller appends the result, and for a second line passes the
// register with the first line added.
QByteArray issuedLine(const QByteArray& register_, const IssuedInvoice& i) {
    return lineEnd(register_) + invoiceCells(i) + "\r\n";
}

QByteArray stateLine(const QByteArray& register_, const IssuedInvoice& i, const StateChange& c) {
    return lineEnd(register_) + invoiceCells(i) + ',' + csvCell(stateText(c.state)) + ',' + csvCell(c.type) + ',' +
           csvCell(c.at) + ',' + csvCell(c.sdiId) + ',' + csvCell(c.errors.join(QStringLiteral(" | "))) + ',' +
           csvCell(c.message) + "\r\n";
}

} // namespace tallivo::einvoice
