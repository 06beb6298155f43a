// A signed file (.p7m) from outside: its content taken out, DER or base64, and its envelopes opened one inside
// the other.
#include "core/fatturapa/SignedFile.h"

using namespace tallivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString reason;
    einvoice::looksSigned(bytes);
    einvoice::signedContent(bytes, reason);
    int envelopes = 0;
    einvoice::openEnvelopes(bytes, 5 * 1024 * 1024, envelopes, reason);
    return 0;
}
