#include "certificates/pkcs12_file.h"

#include <memory>

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include "certificates/store_error.h"

namespace kestrel::certificates {

namespace {

struct Pkcs12Deleter {
    void operator()(PKCS12* file) const { PKCS12_free(file); }
};
using Pkcs12Ptr = std::unique_ptr<PKCS12, Pkcs12Deleter>;

// Older PKCS#12 files are encrypted with RC2, which OpenSSL 3 keeps in its "legacy" provider.
// Loading one provider by hand stops the default one from loading by itself, so both are loaded,
// once, and unloaded at exit (before OpenSSL's own clean-up, which the first load set up earlier).
// A missing legacy module only matters for such files, whose reading then fails with a message.
class LegacyAlgorithms {
public:
    LegacyAlgorithms() { ERR_clear_error(); }
    ~LegacyAlgorithms() {
        for (OSSL_PROVIDER* provider : {default_, legacy_}) {
            if (provider) {
                OSSL_PROVIDER_unload(provider);
            }
        }
    }
    LegacyAlgorithms(const LegacyAlgorithms&) = delete;
    LegacyAlgorithms& operator=(const LegacyAlgorithms&) = delete;

private:
    OSSL_PROVIDER* legacy_ = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* default_ = OSSL_PROVIDER_load(nullptr, "default");
};

void loadLegacyAlgorithms() {
    static const LegacyAlgorithms algorithms;
}

Pkcs12Ptr decode(std::string_view bytes) {
    auto* cursor = reinterpret_cast<const unsigned char*>(bytes.data());
    Pkcs12Ptr file(d2i_PKCS12(nullptr, &cursor, static_cast<long>(bytes.size())));
    if (!file) {
        ERR_clear_error();
        throw StoreError("O arquivo não é um certificado PKCS#12 (.pfx ou .p12) válido.");
    }
    return file;
}

void checkPassword(PKCS12& file, const std::string& password) {
    // A file without a MAC has nothing to check the password against; parsing tells then.
    if (PKCS12_mac_present(&file) != 1) {
        return;
    }
    if (PKCS12_verify_mac(&file, password.c_str(), static_cast<int>(password.size())) != 1) {
        ERR_clear_error();
        throw StoreError("Senha incorreta para o arquivo PKCS#12.");
    }
}

std::vector<X509Ptr> takeChain(STACK_OF(X509) * others) {
    std::vector<X509Ptr> chain;
    if (others != nullptr) {
        while (sk_X509_num(others) > 0) {
            chain.emplace_back(sk_X509_shift(others));
        }
        sk_X509_free(others);
    }
    return chain;
}

}  // namespace

Pkcs12Contents readPkcs12(std::string_view bytes, const std::string& password) {
    loadLegacyAlgorithms();
    Pkcs12Ptr file = decode(bytes);
    checkPassword(*file, password);

    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* others = nullptr;
    if (PKCS12_parse(file.get(), password.c_str(), &key, &certificate, &others) != 1) {
        std::string reason = takeOpenSslError();
        throw StoreError(
            "Não foi possível abrir o arquivo PKCS#12 (senha incorreta ou algoritmo não suportado): " +
            reason);
    }
    Pkcs12Contents contents{X509Ptr(certificate), takeChain(others), EvpPkeyPtr(key)};
    if (!contents.certificate && !contents.chain.empty()) {
        // Without a key, PKCS12_parse hands every certificate back as "others".
        contents.certificate = std::move(contents.chain.front());
        contents.chain.erase(contents.chain.begin());
    }
    if (!contents.certificate) {
        throw StoreError("O arquivo PKCS#12 não contém nenhum certificado.");
    }
    return contents;
}

}  // namespace kestrel::certificates
