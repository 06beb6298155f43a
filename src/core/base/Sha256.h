#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class QCryptographicHash;

namespace tallivo {

// SHA-256 through OpenSSL's libcrypto, which uses the processor's SHA instructions (several times faster than
// Qt's own, the most of a backup's time): loaded at the first hash, not at every start. Qt's hash when the
// library is missing.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(QByteArrayView bytes);
    // The digest in lower-case hexadecimal; the hash is spent.
    QByteArray hex();

    // Whether the hashes are libcrypto's: the tests show the fast path runs.
    static bool fromCrypto();

private:
    void* m_context = nullptr; // libcrypto's EVP_MD_CTX
    std::unique_ptr<QCryptographicHash> m_fallback;
};

} // namespace tallivo
