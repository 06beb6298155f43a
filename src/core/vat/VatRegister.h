#pragma once

#include "core/archive/Archive.h"
#include "core/vat/VatIndex.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The two VAT registers of a period, read from the VAT index.
namespace tallivo::vat {

// "1.234,56", "-12,00": an amount in cents as the registers and the settlement show it.
QString centsText(qint64 cents);

struct RegisterLine {
    int progressive = 0; // the number in the sales register, the protocol in the purchase register
    IndexedInvoice invoice;
};

struct ColumnTotal {
    QString column; // "22%", "N4"
    qint64 taxable = 0;
    qint64 tax = 0;
};

// Where a line of the register begins in the index, and its number.
struct LineRef {
    qint64 at = 0;
    int progressive = 0;
};

struct VatRegister {
    VatSide side = VatSide::Sales;
    QDate from, to;
    // The lines in the register's order, each read again from the index when it is shown (forEachLine): a register of
    // a year keeps a few bytes an invoice, whatever its invoices hold.
    std::vector<LineRef> lines;
    // Purchases under reverse charge (N6.x), their tax still to be added by the buyer: listed apart, not counted.
    std::vector<RegisterLine> toIntegrate;
    std::vector<ColumnTotal> totals; // per rate, highest first, then per nature
    qint64 total = 0;
    QStringList warnings;
    bool indexPresent = false;
    std::shared_ptr<IndexFile> index; // as it was read
};

// The sales register: the issued and imported sales not rejected, by document date, numbered from 1 each year; credit
// notes taken away. The purchase register: the suppliers' invoices by registration date, protocols from 1 each year
// in order of registration. Throws ArchiveError.
VatRegister readRegister(const ProgramFolder& folder, VatSide side, QDate from, QDate to);
// The register's lines one at a time, in order: a purchase's amounts under reverse charge left to toIntegrate. A reader
// of its own each time: a print may read them all while a window reads those it shows. Throws ArchiveError.
void forEachLine(const VatRegister& r, const std::function<void(const RegisterLine&)>& each);
// One line, read by `reader` (over r.index): nothing when the index no longer holds an invoice there. Throws
// ArchiveError.
std::optional<RegisterLine> registerLine(const VatRegister& r, IndexReader& reader, const LineRef& ref);

// The register as a table: its heading, a row a line, a column a rate's taxable and tax, a nature's taxable.
struct VatTable {
    QStringList heading;
    std::vector<QStringList> rows;
};
VatTable registerTable(const VatRegister& r);
// The same a row at a time, for an output that need not hold the whole table.
QStringList registerColumns(const VatRegister& r);
QStringList registerRow(const VatRegister& r, const RegisterLine& line);
// The totals per rate and nature, and the whole.
VatTable totalsTable(const VatRegister& r);
// The reverse-charge purchases to be completed with their tax.
VatTable integrationTable(const VatRegister& r);

QString registerTitle(VatSide side); // "Registro IVA vendite"

} // namespace tallivo::vat
