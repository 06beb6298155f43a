#pragma once

#include "core/fatturapa/Invoice.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The lines an invoice adds to the VAT index (IVA.csv in the program folder): one per rate or nature of its
// summary, with what the registers and the settlement read of it, so that they never read the invoices again.
// They are made here, beside the format they come from, because both the issue and the import append them in
// their own batch, and the VAT registers, which read them, stand above both.
namespace tallivo::einvoice {

inline const QString kVatIndexFile = QStringLiteral("IVA.csv");

enum class VatSide { Sales, Purchases }; // V, A

// A mark of an issued invoice that no longer counts: rejected by the exchange system, and then replaced; or of an
// index begun in a folder that held e-invoices already, which lacks them until it is rebuilt.
enum class VatMark { None, Rejected, Replaced, Incomplete };

// One line of the index: an invoice's rate or nature, or a mark of a file.
struct VatRow {
    VatSide side = VatSide::Sales;
    QString file;     // among the attachments
    qint64 entry = 0; // the register entry: receipts for sales, payments for purchases
    QString type;     // TD01, TD04, ...
    QString number;
    QDate date;       // the document's
    QDate registered; // the entry's Data
    QString party;    // the client, or the supplier
    QString vat;      // partita IVA, with the country in front when foreign
    QString fiscalCode;
    QString rate;       // "22.00"
    QString nature;     // "N2.2"
    qint64 taxable = 0; // cents, as the file writes them (a credit note's are positive)
    qint64 tax = 0;
    QString chargeability; // I, D, S
    VatMark mark = VatMark::None;
};

// The rows of one invoice of a file, seen from `side` (the party is the other one).
std::vector<VatRow> vatRowsOf(VatSide side, const InvoiceFile& file, const Invoice& invoice, const QString& name,
                              qint64 entry, QDate registered);
// The rows of every invoice of a file read from its bytes, all with the same entry; nothing when the file does not
// read as an invoice.
std::optional<std::vector<VatRow>> vatRowsOfBytes(VatSide side, const QByteArray& bytes, const QString& name,
                                                  qint64 entry, QDate registered);
VatRow vatMarkOf(VatSide side, const QString& file, VatMark mark);

// What the rows add at the end of an index whose last bytes are `tail` (empty for a missing or empty index: the
// heading comes first).
QByteArray vatIndexLines(const QByteArray& tail, const std::vector<VatRow>& rows);
// What the rows add at the end of the index of the program folder `dir` as it stands. An index yet to be made begins
// with its heading, and with the Incomplete mark when the attachments hold e-invoices other than the rows' own: made
// before the index was, they are in it only once it is rebuilt.
QByteArray vatIndexAppend(const QString& dir, const std::vector<VatRow>& rows);

// The cells of a line of the index, in their order.
enum VatColumn {
    kVatSide,
    kVatFile,
    kVatEntry,
    kVatType,
    kVatNumber,
    kVatDate,
    kVatRegistered,
    kVatParty,
    kVatVat,
    kVatFiscalCode,
    kVatRate,
    kVatNature,
    kVatTaxable,
    kVatTax,
    kVatChargeability,
    kVatState,
    kVatColumns
};
// The mark a line's last cell names; nothing for a text that is none.
std::optional<VatMark> vatMarkFrom(QByteArrayView text);

} // namespace tallivo::einvoice
