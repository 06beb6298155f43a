#include "core/vat/VatIndex.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/Record.h"
#include "core/attachments/Attachments.h"
#include "core/base/Csv.h"
#include "core/base/DateText.h"
#include "core/base/InputFile.h"
#include "core/base/OutputFile.h"
#include "core/fatturapa/InvoiceReader.h"
#include "core/incoming/InvoiceRecords.h"
#include "core/issuing/IssuedRegister.h"
#include "core/issuing/Issuing.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace tallivo::vat {
namespace {

using einvoice::kVatIndexFile;
using einvoice::VatMark;

bool sameInvoice(const VatRow& i, const VatRow& r) {
    return i.side == r.side && i.file == r.file && i.number == r.number && i.date == r.date && i.entry == r.entry;
}

IndexedInvoice invoiceOf(const VatRow& r) {
    IndexedInvoice i;
    i.side = r.side;
    i.file = r.file;
    i.entry = r.entry;
    i.type = r.type;
    i.number = r.number;
    i.date = r.date;
    i.registered = r.registered;
    i.party = r.party;
    i.vat = r.vat;
    i.fiscalCode = r.fiscalCode;
    return i;
}

bool isCreditNote(const QString& type) {
    return type == QLatin1String("TD04") || type == QLatin1String("TD08");
}

VatAmount amountOf(const VatRow& r) {
    const qint64 sign = isCreditNote(r.type) ? -1 : 1;
    return {r.nature.isEmpty() ? r.rate : QString(), r.nature, sign * r.taxable, sign * r.tax, r.chargeability};
}

} // namespace

QString VatAmount::column() const {
    if (!nature.isEmpty())
        return nature;
    QString shown = rate;
    if (shown.contains(QLatin1Char('.'))) {
        while (shown.endsWith(QLatin1Char('0')))
            shown.chop(1);
        if (shown.endsWith(QLatin1Char('.')))
            shown.chop(1);
    }
    return shown.replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%');
}

bool IndexedInvoice::creditNote() const {
    return isCreditNote(type);
}

qint64 IndexedInvoice::total() const {
    qint64 sum = 0;
    for (const VatAmount& a : amounts)
        sum += a.taxable + a.tax;
    return sum;
}

IndexRead readVatIndex(const ProgramFolder& folder, const std::function<bool(const VatRow&)>& wanted) {
    return withArchive(folder, ArchiveKind::Incassi, Access::Read, [&](RecordFile&) {
        IndexRead read;
        const QString path = folder.file(kVatIndexFile);
        OpenedInput input = openInput(path, Links::Refuse);
        switch (input.status) {
        case InputStatus::Ok:
            break;
        case InputStatus::Missing:
            return read;
        case InputStatus::NotRegular:
            throw ArchiveError(QStringLiteral("%1: non è un file normale").arg(path), ArchiveError::Cause::NotRegular,
                               kVatIndexFile);
        case InputStatus::TooLarge:
        case InputStatus::Unreadable:
            throw ArchiveError(QStringLiteral("%1: non si legge").arg(path), ArchiveError::Cause::Damaged,
                               kVatIndexFile);
        }
        read.present = true;
        CsvReader reader(*input.file);
        CsvRow row;
        QSet<QString> marked; // issued invoices rejected or replaced
        bool header = true;
        std::optional<VatRow> first; // the first row of the invoice being read
        bool taking = false;         // whether it is wanted
        while (reader.next(row, 32)) {
            if (std::exchange(header, false))
                continue;
            const std::optional<VatRow> r = row.cut ? std::nullopt : einvoice::vatRowFrom(row.cells);
            if (!r) {
                ++read.unreadLines;
                continue;
            }
            if (r->mark == VatMark::Incomplete) {
                read.incomplete = true;
                continue;
            }
            if (r->mark != VatMark::None) {
                if (r->side == VatSide::Sales)
                    marked.insert(r->file);
                continue;
            }
            // The rows of one invoice follow each other: the first says whether the invoice is wanted.
            if (!first || !sameInvoice(*first, *r)) {
                first = *r;
                taking = wanted(*r);
                if (taking)
                    read.invoices.push_back(invoiceOf(*r));
            }
            if (taking)
                read.invoices.back().amounts.push_back(amountOf(*r));
        }
        if (input.file->error() != QFileDevice::NoError)
            throw ArchiveError(QStringLiteral("%1: non si legge").arg(path), ArchiveError::Cause::Damaged,
                               kVatIndexFile);
        if (!marked.isEmpty())
            std::erase_if(read.invoices,
                          [&](const IndexedInvoice& i) { return i.side == VatSide::Sales && marked.contains(i.file); });
        return read;
    });
}

QStringList indexWarnings(const IndexRead& read) {
    QStringList warnings;
    if (!read.present)
        warnings.append(kIndexMissingText);
    if (read.incomplete)
        warnings.append(kIndexIncompleteText);
    if (read.unreadLines > 0)
        warnings.append(QStringLiteral("L'indice IVA ha %1 righe illeggibili, tralasciate: ricostruirlo con "
                                       "\"Ricostruisci indice IVA\".")
                            .arg(read.unreadLines));
    return warnings;
}

} // namespace tallivo::vat
