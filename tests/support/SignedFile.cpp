/*
 * Each call makes a fresh 2048-bit RSA key and a self-signed certificate valid for one hour. It
 * signs `content` with them as CMS in binary mode and returns the DER encoding.
 */
#include "support/SignedFile.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace tallivo::test {

QByteArray signedEnvelope(const QByteArray& content, bool detached) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    // Version value 2 is X.509 v3, since the field counts from zero.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Firmatario di prova"), -1, -1, 0);
    // Issuer equals subject, and signing with its own key makes the certificate self-signed.
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    X509_sign(cert, key, EVP_sha256());
    BIO* in = BIO_new_mem_buf(content.constData(), int(content.size()));
    // CMS_BINARY signs the bytes unchanged, without MIME line-end translation.
    CMS_ContentInfo* cms = CMS_sign(cert, key, nullptr, in, CMS_BINARY | (detached ? CMS_DETACHED : 0));
    BIO* out = BIO_new(BIO_s_mem());
    i2d_CMS_bio(out, cms);
    char* data = nullptr;
    const long length = BIO_get_mem_data(out, &data);
    // The DER is copied out before freeing the BIO that owns that memory.
    const QByteArray der(data, int(length));
    BIO_free(out);
    BIO_free(in);
    CMS_ContentInfo_free(cms);
    X509_free(cert);
    EVP_PKEY_free(key);
    return der;
}

} // namespace tallivo::test
