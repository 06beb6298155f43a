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

// The most signature envelopes, one inside the other, that a file may be closed in: some signing programs
// sign a file already signed.
constexpr int kMaxEnvelopes = 3;

// The XML document a file holds: the file itself when it is one, or what lies inside its signature envelopes,
// opened one after the other, up to kMaxEnvelopes (`envelopes` tells how many). Nothing, with the reason in
// Italian, when an envelope cannot be opened, its content is larger than `maxBytes`, or what lies inside is
// neither XML nor an envelope that may be opened.
std::optional<QByteArray> openEnvelopes(const QByteArray& bytes, qint64 maxBytes, int& envelopes, QString& reason);

} // namespace tallivo::einvoice
