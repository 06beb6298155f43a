/*
 * Takes the document out of a signed (.p7m) invoice. looksSigned tells whether the bytes seem to
 * be an envelope. signedContent decodes base64 when needed, parses the CMS structure with OpenSSL
 * and copies out the embedded content, or gives a reason in Italian.
 */
#include "core/einvoice/SignedFile.h"

#include <QList>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>

#include <memory>

namespace tallivo::einvoice {
namespace {

// Drops PEM armour lines (those starting with five dashes once trimmed), plus carriage returns,
// blanks and tabs, leaving bare base64; the split removes the newlines.
QByteArray withoutPemAndBlanks(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.trimmed().startsWith("-----"))
            continue;
        for (char c : line)
            if (c != '\r' && c != ' ' && c != '\t')
                out.append(c);
    }
    return out;
}

} // namespace

bool looksSigned(const QByteArray& bytes) {
    // A DER sequence, or its base64 ("MI" starts the base64 of a long sequence), or a PEM block.
    return bytes.startsWith('\x30') || bytes.startsWith("MI") || bytes.startsWith("-----BEGIN");
}

std::optional<QByteArray> signedContent(const QByteArray& bytes, QString& reason) {
    QByteArray der = bytes;
    // Bytes starting with a DER sequence are used as they are. Anything else must decode as strict
    // base64, so any stray character refuses the file.
    if (!bytes.startsWith('\x30')) {
        const auto decoded =
            QByteArray::fromBase64Encoding(withoutPemAndBlanks(bytes), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            reason = QStringLiteral("il file firmato non è né in formato DER né in base64");
            return std::nullopt;
        }
        der = *decoded;
    }
    // The BIO and the CMS structure are owned by unique_ptrs and freed on every return; the BIO
    // only reads `der`, which outlives both.
    const std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(der.constData(), int(der.size())), BIO_free);
    const std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        in ? d2i_CMS_bio(in.get(), nullptr) : nullptr, CMS_ContentInfo_free);
    // Clears OpenSSL's per-thread error queue, so a failed parse leaves no stale errors for later
    // OpenSSL calls on this thread.
    ERR_clear_error();
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) {
        reason = QStringLiteral("il contenuto firmato non si può estrarre: il file non è una busta di firma CMS");
        return std::nullopt;
    }
    ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
    if (!content || !*content) {
        reason = QStringLiteral("il file firmato non contiene la fattura (firma separata dal documento)");
        return std::nullopt;
    }
    // The QByteArray copies the content bytes, which is needed because the CMS structure holding
    // them is freed on return.
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(*content)), ASN1_STRING_length(*content));
}

} // namespace tallivo::einvoice
