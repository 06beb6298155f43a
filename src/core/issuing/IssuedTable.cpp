/*
 * Builds the table rows of issued invoices from readIssued. It filters by state and inclusive date
 * bounds, reads each invoice's own file among the attachments for its total, and flags rejections
 * past the resend window. It also maps states to the terminal's short keys and back.
 */
#include "core/issuing/IssuedTable.h"

#include "core/attachments/Attachments.h"
#include "core/base/InputFile.h"

#include <QDateTime>

namespace tallivo::einvoice {
namespace {

// A file larger than this, or unreadable, leaves the row's total empty.
constexpr qint64 kMaxInvoiceBytes = 64 << 20;

constexpr std::pair<InvoiceState, const char*> kKeys[] = {
    {InvoiceState::ToSend, "da-inviare"},
    {InvoiceState::Delivered, "consegnata"},
    {InvoiceState::NotDelivered, "non-consegnata"},
    {InvoiceState::Rejected, "scartata"},
    {InvoiceState::Accepted, "accettata"},
    {InvoiceState::Refused, "rifiutata"},
    {InvoiceState::TermsExpired, "decorsi-termini"},
    {InvoiceState::Replaced, "sostituita"},
};

// The document's total as our own file writes it.
QString totalIn(const QByteArray& xml) {
    // The text from the first tag to the next '<'. For example,
    // "<ImportoTotaleDocumento>1220.00</ImportoTotaleDocumento>" gives "1220.00". With no tag, the
    // result is empty.
    const QByteArray open = "<ImportoTotaleDocumento>";
    const qsizetype at = xml.indexOf(open);
    const qsizetype end = at < 0 ? -1 : xml.indexOf('<', at + open.size());
    return end < 0 ? QString() : QString::fromLatin1(xml.mid(at + open.size(), end - at - open.size())).trimmed();
}

} // namespace

QString stateKey(InvoiceState state) {
    for (const auto& [s, key] : kKeys)
        if (s == state)
            return QString::fromLatin1(key);
    return {};
}

std::optional<InvoiceState> stateFromKey(const QString& key) {
    // Either the short key or the register's words match, trimmed and in any case: "SCARTATA" and
    // "scartata" both give Rejected.
    const QString wanted = key.trimmed();
    for (const auto& [s, k] : kKeys)
        if (wanted.compare(QLatin1String(k), Qt::CaseInsensitive) == 0 ||
            wanted.compare(stateText(s), Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}

bool tooLateToResend(const IssuedInvoice& invoice, QDate today) {
    if (invoice.state() != InvoiceState::Rejected)
        return false;
    // Only date and time to the second are parsed, so anything after them is ignored. A time that
    // does not parse gives an invalid date, and the result is false. For example, with a rejection
    // on day D, D+5 is not late and D+6 is.
    const QDate rejected = QDateTime::fromString(invoice.history.back().at.left(19), Qt::ISODate).date();
    return rejected.isValid() && rejected.daysTo(today) > kResendDays;
}

std::vector<IssuedRow> issuedRows(const ProgramFolder& folder, const IssuedFilter& filter, QDate today) {
    std::vector<IssuedRow> rows;
    for (IssuedInvoice& invoice : readIssued(folder)) {
        if (filter.state && invoice.state() != *filter.state)
            continue;
        if ((filter.from.isValid() && invoice.date < filter.from) || (filter.to.isValid() && invoice.date > filter.to))
            continue;
        IssuedRow row;
        const WholeInput file =
            readWholeInput(attachments::filePath(folder, invoice.file), kMaxInvoiceBytes, Links::Refuse);
        if (file.status == InputStatus::Ok)
            row.total = totalIn(file.bytes);
        row.tooLateToResend = tooLateToResend(invoice, today);
        // Moved only after tooLateToResend has read it.
        row.invoice = std::move(invoice);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tallivo::einvoice
