/*
 * Takes the invoice out of signed files. openEnvelopes tests whether the bytes are XML; while they
 * are not but look like an envelope, it hands them to signedContent. signedContent turns base64 or
 * PEM text into DER, reads it as CMS through libcrypto functions looked up at run time, and
 * returns the signed bytes without verifying the signature. A refusal fills `reason` in Italian
 * and returns nothing.
 */
#include "core/fatturapa/SignedFile.h"

#include "core/base/CryptoLibrary.h"

#include <QList>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>

#include <memory>

namespace tallivo::einvoice {
namespace {

// Keeps base64 text only: lines starting with dashes once trimmed (PEM BEGIN and END) are dropped,
// as are CR, space and tab, and the split drops the LFs, so "-----BEGIN
// PKCS7-----\r\nMIIB\r\n-----END PKCS7-----" gives "MIIB".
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

// Pointers typed by decltype from the OpenSSL declarations, so each call is checked as if linked;
// loaded tells whether every lookup succeeded.
struct Crypto {
    decltype(&BIO_new_mem_buf) newMemBuf = nullptr;
    decltype(&BIO_free) freeBio = nullptr;
    decltype(&d2i_CMS_bio) readCms = nullptr;
    decltype(&CMS_ContentInfo_free) freeCms = nullptr;
    decltype(&CMS_get0_type) type = nullptr;
    decltype(&CMS_get0_content) content = nullptr;
    decltype(&OBJ_obj2nid) nid = nullptr;
    decltype(&ASN1_STRING_get0_data) data = nullptr;
    decltype(&ASN1_STRING_length) length = nullptr;
    decltype(&ERR_clear_error) clearError = nullptr;
    bool loaded = false;
};

const Crypto& crypto() {
    // A function-local static, so the lookups run once on the first call, even across threads. The
    // && chain stops at the first failed lookup, leaving the later pointers null, so callers test
    // loaded before calling any of them.
    static const Crypto loaded = [] {
        using cryptolibrary::resolve;
        Crypto c;
        c.loaded = resolve(c.newMemBuf, "BIO_new_mem_buf") && resolve(c.freeBio, "BIO_free") &&
                   resolve(c.readCms, "d2i_CMS_bio") && resolve(c.freeCms, "CMS_ContentInfo_free") &&
                   resolve(c.type, "CMS_get0_type") && resolve(c.content, "CMS_get0_content") &&
                   resolve(c.nid, "OBJ_obj2nid") && resolve(c.data, "ASN1_STRING_get0_data") &&
                   resolve(c.length, "ASN1_STRING_length") && resolve(c.clearError, "ERR_clear_error");
        return c;
    }();
    return loaded;
}

// An XML document begins with "<", after a byte-order mark (of UTF-8, 16 or 32) or blanks.
bool looksLikeXml(const QByteArray& bytes) {
    // Byte-order marks of UTF-8, UTF-16 and UTF-32 BE, and a zero before '<' (UTF-16 BE without a
    // mark), count as XML. Otherwise the trimmed first 64 bytes must start with '<'.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)) || bytes.startsWith(QByteArrayView("\0<", 2)))
        return true;
    return bytes.left(64).trimmed().startsWith('<');
}

} // namespace

bool looksSigned(const QByteArray& bytes) {
    // A DER sequence, or its base64 ("MI" starts the base64 of a long sequence), or a PEM block.
    return bytes.startsWith('\x30') || bytes.startsWith("MI") || bytes.startsWith("-----BEGIN");
}

std::optional<QByteArray> signedContent(const QByteArray& bytes, QString& reason) {
    QByteArray der = bytes;
    // Anything not starting with the DER sequence tag 0x30 is taken as base64; one bad character
    // refuses it rather than decoding part.
    if (!bytes.startsWith('\x30')) {
        const auto decoded =
            QByteArray::fromBase64Encoding(withoutPemAndBlanks(bytes), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            reason = QStringLiteral("il file firmato non è né in formato DER né in base64");
            return std::nullopt;
        }
        der = *decoded;
    }
    const Crypto& c = crypto();
    if (!c.loaded) {
        reason = QStringLiteral("la libreria di crittografia (libcrypto) non è installata: i file firmati non si "
                                "possono leggere");
        return std::nullopt;
    }
    // The unique_ptrs free both objects on every return. The content belongs to cms, so it is
    // copied out before cms goes.
    const std::unique_ptr<BIO, decltype(&BIO_free)> in(c.newMemBuf(der.constData(), int(der.size())), c.freeBio);
    const std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        in ? c.readCms(in.get(), nullptr) : nullptr, c.freeCms);
    // Clears whatever a failed read left in libcrypto's error queue, so it does not linger for the
    // library's next caller.
    c.clearError();
    if (!cms || c.nid(c.type(cms.get())) != NID_pkcs7_signed) {
        reason = QStringLiteral("il contenuto firmato non si può estrarre: il file non è una busta di firma CMS");
        return std::nullopt;
    }
    ASN1_OCTET_STRING** content = c.content(cms.get());
    // No content means a detached signature: the signed document is not in this file.
    if (!content || !*content) {
        reason = QStringLiteral("il file firmato non contiene la fattura (firma separata dal documento)");
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(c.data(*content)), c.length(*content));
}

std::optional<QByteArray> openEnvelopes(const QByteArray& bytes, qint64 maxBytes, int& envelopes, QString& reason) {
    QByteArray document = bytes;
    envelopes = 0;
    // Each pass opens one envelope, until the bytes are XML. With kMaxEnvelopes 3, after the third
    // envelope the count is 3, and a fourth that still looks signed is refused on the next pass.
    while (!looksLikeXml(document)) {
        const bool envelope = looksSigned(document.left(64).trimmed());
        if (envelopes > 0 && (!envelope || envelopes == kMaxEnvelopes)) {
            reason = envelope ? QStringLiteral("busta di firma annidata oltre il terzo livello: il file non si può "
                                               "leggere")
                              : QStringLiteral("busta di firma annidata non riconosciuta: il contenuto firmato non è "
                                               "un documento XML");
            return std::nullopt;
        }
        if (!envelope)
            return document; // not signed: the parser says what it is not
        std::optional<QByteArray> content = signedContent(document, reason);
        if (!content) {
            // The prefix marks a failure inside an outer envelope already opened.
            if (envelopes > 0)
                reason = QStringLiteral("busta di firma annidata non valida: ") + reason;
            return std::nullopt;
        }
        // Each level is measured before it becomes the document, so no nesting grows past
        // maxBytes.
        if (content->size() > maxBytes) {
            reason = QStringLiteral("la fattura firmata supera i 5 MB ammessi");
            return std::nullopt;
        }
        document = std::move(*content);
        ++envelopes;
    }
    return document;
}

} // namespace tallivo::einvoice
