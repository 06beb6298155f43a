#pragma once

#include "core/archive/Archive.h"

#include <QString>

#include <optional>

namespace tallivo::preferences {

// What the program remembers between sessions, in "Preferenze.ini" of the program folder: the export's format,
// the folder each file dialog last opened. A missing, unreadable or damaged file reads as no preference.
std::optional<QString> value(const ProgramFolder& folder, const QString& section, const QString& key);
// Changes one value and keeps the rest of the file as it was; false when the file cannot be written.
bool setValue(const ProgramFolder& folder, const QString& section, const QString& key, const QString& value);

// Why a file dialog opens: each opens where the last one of its kind was left.
enum class Purpose { Attachments, InvoiceImport, InvoicePdf, InvoiceAttachments, AccountantPackage };

// The folder the last dialog of `purpose` was left in, when it still exists; else `otherwise`, or the program folder.
QString lastFolder(const ProgramFolder& folder, Purpose purpose, const QString& otherwise = QString());
// Remembers the folder of `chosen` (a file, or a folder when `isFolder`) for the next dialog of `purpose`.
void rememberFolder(const ProgramFolder& folder, Purpose purpose, const QString& chosen, bool isFolder = false);

} // namespace tallivo::preferences
