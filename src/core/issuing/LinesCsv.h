#pragma once

#include "core/issuing/OutgoingInvoice.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tallivo::einvoice {

// The columns a file of lines may have, in any order and any subset: Descrizione and PrezzoUnitario are needed.
inline const QStringList kLineColumns = {
    QStringLiteral("Descrizione"),    QStringLiteral("Quantita"), QStringLiteral("UnitaMisura"),
    QStringLiteral("PrezzoUnitario"), QStringLiteral("Sconto"),   QStringLiteral("Aliquota"),
    QStringLiteral("Natura"),         QStringLiteral("Codice"),   QStringLiteral("DDT")};

struct LinesRead {
    std::vector<OutLine> lines;
    QStringList problems;     // in Italian, each line named by its place among the lines ("Riga 3: ...")
    std::vector<int> badRows; // the lines (from 1) a problem names
    bool unreadable = false;  // the file could not be opened or read, as opposed to what it holds
};

// The lines of an invoice from a UTF-8 CSV file with a header of kLineColumns: amounts and the discount (a
// percentage) with a decimal comma, the VAT as a rate (Aliquota) or a nature (Natura), the delivery note (DDT) as
// NUMERO:GG/MM/AAAA; each line read as the issuing window reads its row. A line leaves out what `proposed` gives:
// its VAT and its withholding; a quantity left out is one. At most kMostLines lines; the file is read one line at a
// time and no further than that. Every line that does not read is named; a header with an unknown, repeated or
// missing column, or a file that is not text, gives its own problem and no lines.
LinesRead readLinesCsv(const QString& path, const OutLine& proposed);

} // namespace tallivo::einvoice
