#pragma once

#include "core/fatturapa/Invoice.h"

#include <QByteArray>
#include <QString>

#include <variant>

namespace tallivo::einvoice {

// A file refused, with the reason in Italian.
struct Refused {
    QString reason;
    bool unreadable = false; // the file itself could not be read: missing, not a regular file, a read failure
};

// Whether a file looks like a FatturaPA file at a glance (its name, and an XML file's first bytes), without reading
// it whole: for the commands that offer to show one.
bool looksLikeInvoiceFile(const QString& path);

// The largest file the national exchange system accepts, and so the largest we read.
constexpr qint64 kMaxInvoiceBytes = 5 * 1024 * 1024;

// Reads a FatturaPA 1.2 file (FPR12 between private parties, FPA12 to public administrations), plain or signed
// (.p7m, up to three envelopes deep), from outside: only a regular file of at most 5 MB, elements matched by local
// name whatever their namespace prefix, every value read as its schema type (SchemaTypes.h), every required element
// checked. The whole document, as a person reads it, is readInvoiceDocument() (InvoiceDocument.h).
std::variant<InvoiceFile, Refused> readInvoiceFile(const QString& path);
// The same from bytes already read.
std::variant<InvoiceFile, Refused> readInvoice(const QByteArray& bytes);

} // namespace tallivo::einvoice
