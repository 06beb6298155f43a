/*
 * Hashes bytes with SHA-256 through libcrypto functions that are looked up once, at the first
 * hash, and falls back to QCryptographicHash when a symbol is missing or a context cannot be made.
 * Each instance chooses its path in the constructor: a non-null m_context means libcrypto,
 * otherwise m_fallback is set, and add and hex follow that same choice.
 */
#include "core/base/Sha256.h"

#include "core/base/CryptoLibrary.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

namespace tallivo {
namespace {

struct Crypto {
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
    bool loaded = false;
};

const Crypto& crypto() {
    // A function-local static is initialised once, even with several threads; the && chain stops
    // at the first symbol that fails to resolve, so loaded is true only when all six resolved.
    static const Crypto loaded = [] {
        using cryptolibrary::resolve;
        Crypto c;
        c.loaded = resolve(c.newContext, "EVP_MD_CTX_new") && resolve(c.freeContext, "EVP_MD_CTX_free") &&
                   resolve(c.sha256, "EVP_sha256") && resolve(c.init, "EVP_DigestInit_ex") &&
                   resolve(c.update, "EVP_DigestUpdate") && resolve(c.final, "EVP_DigestFinal_ex");
        return c;
    }();
    return loaded;
}

} // namespace

Sha256::Sha256() {
    const Crypto& c = crypto();
    if (c.loaded) {
        auto* context = c.newContext();
        if (context && c.init(context, c.sha256(), nullptr) == 1) {
            m_context = context;
            return;
        }
        // A context that was made but could not be initialised is freed before falling back to
        // Qt's hash.
        c.freeContext(context);
    }
    m_fallback = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
}

Sha256::~Sha256() {
    if (m_context)
        crypto().freeContext(static_cast<EVP_MD_CTX*>(m_context));
}

void Sha256::add(QByteArrayView bytes) {
    if (m_context)
        crypto().update(static_cast<EVP_MD_CTX*>(m_context), bytes.data(), size_t(bytes.size()));
    else
        m_fallback->addData(bytes);
}

QByteArray Sha256::hex() {
    if (!m_context)
        return m_fallback->result().toHex();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // For SHA-256, length comes back as 32, so the hexadecimal text is 64 characters.
    crypto().final(static_cast<EVP_MD_CTX*>(m_context), digest, &length);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

bool Sha256::fromCrypto() {
    return crypto().loaded;
}

} // namespace tallivo
