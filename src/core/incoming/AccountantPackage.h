#pragma once

#include "core/archive/Archive.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The month (or any period) handed to the accountant: one zip holding every e-invoice issued and received in the
// period, as the files are (signed ones as received), the exchange system's messages about the issued ones, and an
// index of them all.
namespace tallivo::einvoice {

struct PackageMade {
    int issued = 0, received = 0, messages = 0;
    QStringList unreadable; // files that could not be read, left out and said
};

// The index's name in the zip.
inline const QString kPackageIndex = QStringLiteral("Indice.csv");

// Writes the package of the invoices dated from `from` to `to` at `zipPath`, beside its name and renamed whole (a
// failure leaves nothing). Nothing is written when the period holds no invoice: IssueRefused says so. Throws
// OutputError or ArchiveError when a file or an archive cannot be used.
PackageMade writePackage(const ProgramFolder& folder, QDate from, QDate to, const QString& zipPath);

// "Pacchetto_2026-03-01_2026-03-31.zip"
QString packageName(QDate from, QDate to);

} // namespace tallivo::einvoice
