#include "certificates/pem_entry.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include "certificates/store_error.h"

namespace kestrel::certificates {

namespace {

constexpr std::string_view kPrivateKeyBegin = "-----BEGIN PRIVATE KEY-----";

BioPtr newMemoryBio() {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio) {
        throw StoreError("Memória insuficiente ao tratar um certificado.");
    }
    return bio;
}

std::string drain(BIO& bio) {
    char* data = nullptr;
    long length = BIO_get_mem_data(&bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

void writeCertificate(BIO& bio, const X509& certificate) {
    if (PEM_write_bio_X509(&bio, const_cast<X509*>(&certificate)) != 1) {
        throw StoreError("Não foi possível codificar o certificado: " + takeOpenSslError());
    }
}

struct PemBlock {
    std::string name;
    std::string data;  // DER bytes
};

// Reads the next PEM block; false at the end of the text.
bool readBlock(BIO& bio, PemBlock& block) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    if (PEM_read_bio(&bio, &name, &header, &data, &length) != 1) {
        ERR_clear_error();  // the end of the text reads as "no start line"
        return false;
    }
    block.name = name;
    block.data.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_clear_free(data, static_cast<std::size_t>(length));
    return true;
}

X509Ptr decodeCertificate(const std::string& der) {
    auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    X509Ptr certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    if (!certificate) {
        throw StoreError("Certificado ilegível no repositório: " + takeOpenSslError());
    }
    return certificate;
}

EvpPkeyPtr decodePrivateKey(const std::string& der) {
    auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    EvpPkeyPtr key(d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(der.size())));
    if (!key) {
        throw StoreError("Chave privada ilegível no repositório: " + takeOpenSslError());
    }
    return key;
}

}  // namespace

std::string encodeCertificateChain(const X509& certificate, const std::vector<X509Ptr>& chain) {
    BioPtr bio = newMemoryBio();
    writeCertificate(*bio, certificate);
    for (const X509Ptr& link : chain) {
        writeCertificate(*bio, *link);
    }
    return drain(*bio);
}

std::string encodePrivateKey(EVP_PKEY& key) {
    BioPtr bio = newMemoryBio();
    if (PEM_write_bio_PrivateKey(bio.get(), &key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        throw StoreError("Não foi possível codificar a chave privada: " + takeOpenSslError());
    }
    return drain(*bio);
}

std::string encodeEntry(const X509& certificate, const std::vector<X509Ptr>& chain, EVP_PKEY* key) {
    std::string text = encodeCertificateChain(certificate, chain);
    if (key != nullptr) {
        text += encodePrivateKey(*key);
    }
    return text;
}

PemEntry parseEntry(std::string_view text, bool withKey) {
    BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    if (!bio) {
        throw StoreError("Memória insuficiente ao tratar um certificado.");
    }
    PemEntry entry;
    PemBlock block;
    while (readBlock(*bio, block)) {
        if (block.name == PEM_STRING_X509) {
            X509Ptr certificate = decodeCertificate(block.data);
            if (!entry.certificate) {
                entry.certificate = std::move(certificate);
            } else {
                entry.chain.push_back(std::move(certificate));
            }
        } else if (block.name == PEM_STRING_PKCS8INF && withKey) {
            entry.privateKey = decodePrivateKey(block.data);
        }
        OPENSSL_cleanse(block.data.data(), block.data.size());
    }
    if (!entry.certificate) {
        throw StoreError("A entrada do repositório não contém certificado.");
    }
    return entry;
}

bool hasPrivateKeyBlock(std::string_view text) {
    return text.find(kPrivateKeyBegin) != std::string_view::npos;
}

}  // namespace kestrel::certificates
