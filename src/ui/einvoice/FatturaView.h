#pragma once

#include "ui/base/AppContext.h"

#include <QDate>
#include <QString>

class QWidget;

namespace tallivo {

// Shows a FatturaPA file (plain or signed) as readable pages in the print preview, titled with the file's whole path,
// which besides printing offers "Crea PDF" (where the user chooses, Fattura_<numero>_<data>.pdf proposed) and "Salva
// allegati…" (the files embedded in it, into a folder the user chooses, asking before any file there is replaced). A
// file that cannot be read, or is refused, is said in an error message and nothing opens.
// A file of several invoices opens at the one of `number` and `date` (an entry's), when given.
void showInvoice(AppContext& ctx, QWidget* owner, const QString& path, const QString& number = {}, QDate date = {});

} // namespace tallivo
