#pragma once

#include <QByteArray>

namespace tallivo::test {

// A signed file as the exchange system delivers it: `content` in CMS signed data (DER), signed by a key and a
// certificate made here; with `detached`, the signature alone.
QByteArray signedEnvelope(const QByteArray& content, bool detached = false);

} // namespace tallivo::test
