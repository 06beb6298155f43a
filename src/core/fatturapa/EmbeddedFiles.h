#pragma once

#include "core/fatturapa/InvoiceDocument.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <vector>

namespace tallivo::einvoice {

// The files embedded in every invoice of a document, in order.
std::vector<EmbeddedFile> embeddedFiles(const InvoiceDocument& document);

// The name each embedded file is saved under, in order: the bare name the file gives (whatever folder part it
// carries dropped, no control characters, no leading dots), with the extension of its format when it has none,
// cut to a length every file system holds, made unique among them ("nota (2).pdf"); "Allegato N" when nothing
// of the name is left.
QStringList savedNames(const std::vector<EmbeddedFile>& files);

// The names of savedNames() that a file already holds in `folder` (a symbolic link there is no file: it is
// refused when saving, consent or not).
QStringList existingNames(const std::vector<EmbeddedFile>& files, const QString& folder);

struct SavedFiles {
    QStringList written;                      // names written
    QStringList kept;                         // names a file held, left as they were
    std::vector<std::exception_ptr> failures; // the OutputError of each file that could not be written
};

// Writes the embedded files into `folder` under their savedNames(), each whole (a temporary file renamed over
// its name, so a failure leaves what stood there), never through a symbolic link. A file that stands at a name
// is replaced only when `replaceExisting`.
SavedFiles saveEmbeddedFiles(const std::vector<EmbeddedFile>& files, const QString& folder, bool replaceExisting);

} // namespace tallivo::einvoice
