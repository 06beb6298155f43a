#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tallivo::einvoice {

// True when the bytes look like a signed file (.p7m): a CMS envelope in DER, or the base64 of one.
bool looksSigned(const QByteArray& bytes);

// The document a signed file (.p7m) carries: CMS signed data, in DER or as its base64 (with or without PEM
// lines). The signature is not checked here: that needs the national trust list, which is not at hand
// offline. Nothing, with the reason in Italian, when the content cannot be taken out.
std::optional<QByteArray> signedContent(const QByteArray& bytes, QString& reason);

} // namespace tallivo::einvoice
