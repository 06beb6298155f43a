#pragma once

#include "core/archive/Archive.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

// The register of the invoices Tallivo issued, FattureEmesse.csv in the program folder: a line each, for the
// user's spreadsheet as much as for the checks against a number issued twice.
namespace tallivo::einvoice {

inline const QString kIssuedFile = QStringLiteral("FattureEmesse.csv");

struct IssuedInvoice {
    QString number;
    QDate date;
    QString client;
    QString file;     // in the attachment folder
    qint64 entry = 0; // the receipts entry
};

// The invoices issued, oldest first. A line whose file is not among the attachments is left out: an issue cut
// short by a kill names its file before the file is kept. Throws ArchiveError when the register cannot be read.
std::vector<IssuedInvoice> readIssued(const ProgramFolder& folder);

// The register's bytes as they stand (empty when there is none), and what one more invoice adds at its end (the
// heading too, for a register yet to be made).
QByteArray issuedBytes(const ProgramFolder& folder);
QByteArray issuedLine(const QByteArray& register_, const IssuedInvoice& invoice);

} // namespace tallivo::einvoice
