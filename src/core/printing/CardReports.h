#pragma once

#include "core/archive/Archive.h"
#include "core/archive/Record.h"
#include "core/report/Report.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace tallivo {

// What a card window shows, control by control ("txtCliente" -> "Rossi Mario"); a check box as "Sì" or
// "No". Cards print what they show, saved or not.
using ControlTexts = QHash<QString, QString>;

// The texts a card would show for a stored record: field F in control "txt" + F, the flag in "chk" + F.
ControlTexts controlTextsOf(const Record& record);

// The footer of every card print: "Stampa eseguita in data dd/mm/yyyy alle ore hh:mm:ss".
QString printedAtText(const QDateTime& at);

// Print and preview share a page; the client's PDF has a title and one label of its own.
enum class CardOutput { Print, Pdf };

// The contact card page (client or supplier) filled from what the card shows.
report::Report contactCardReport(ArchiveKind kind, const ControlTexts& card, CardOutput output, const QDateTime& at);
// The file "Crea PDF" writes into the program folder, and its document data.
QString contactPdfName(ArchiveKind kind);
report::PdfInfo contactPdfInfo();

// The file a terminal writes the operation card's page to ("Incasso.pdf", "Pagamento.pdf"), and its document
// data.
QString operationPdfName(ArchiveKind kind);
report::PdfInfo operationPdfInfo(ArchiveKind kind);

// The operation card page (receipt or payment) filled from what the card shows.
report::Report operationCardReport(ArchiveKind kind, const ControlTexts& card, const QDateTime& at);

} // namespace tallivo
