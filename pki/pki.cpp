#include "kestrel/pki.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <kestrel/file_replacement.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace kestrel::pki {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::string reason;
    while (unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason = text;  // keep the innermost reason
    }
    throw PkiError(reason.empty() ? what : what + ": " + reason);
}

template <typename T>
T* check(T* pointer, const char* what) {
    if (!pointer) {
        fail(what);
    }
    return pointer;
}

void check(int result, const char* what) {
    if (result <= 0) {
        fail(what);
    }
}

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

Bio readBio(std::string_view text) {
    return Bio(check(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), "BIO_new_mem_buf"),
               &BIO_free);
}

Bio writeBio() {
    return Bio(check(BIO_new(BIO_s_mem()), "BIO_new"), &BIO_free);
}

std::string contents(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::shared_ptr<X509> own(X509* certificate) {
    return std::shared_ptr<X509>(certificate, &X509_free);
}

std::string nameLine(const X509_NAME* name) {
    Bio bio = writeBio();
    // RFC 2253 order and escaping, but UTF-8 kept as it is instead of \XX escapes.
    check(X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB),
          "X509_NAME_print_ex");
    return contents(bio.get());
}

void addNameField(X509_NAME* name, const std::string& field, const std::string& value) {
    if (value.empty()) {
        return;
    }
    auto bytes = reinterpret_cast<const unsigned char*>(value.data());
    if (!X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_UTF8, bytes, static_cast<int>(value.size()),
                                    -1, 0)) {
        fail("subject field " + field);
    }
}

// Fields go in as the usual order of such names (country first, CN last), so that the
// one-line RFC 2253 form starts with CN.
void setSubject(X509* certificate, const DistinguishedName& subject) {
    X509_NAME* name = X509_get_subject_name(certificate);
    for (const auto& [field, value] : subject.extraFields) {
        addNameField(name, field, value);
    }
    addNameField(name, "O", subject.organization);
    addNameField(name, "CN", subject.commonName);
}

void addExtension(X509* certificate, X509V3_CTX* context, int nid, const std::string& value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value.c_str());
    if (!extension) {
        fail("extension " + value);
    }
    int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    check(added, "X509_add_ext");
}

std::string subjectAltNames(const CertificateRequest& request) {
    std::string names;
    for (const auto& dns : request.dnsNames) {
        names += (names.empty() ? "DNS:" : ",DNS:") + dns;
    }
    for (const auto& ip : request.ipAddresses) {
        names += (names.empty() ? "IP:" : ",IP:") + ip;
    }
    for (const auto& [oid, value] : request.otherNames) {
        // The configuration syntax splits at commas and semicolons: only plain values go in.
        const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(" ./-:", c) != nullptr;
        });
        if (!plain || value.empty() || oid.find_first_not_of("0123456789.") != std::string::npos) {
            throw PkiError("otherName " + oid + ": value '" + value + "' is not a plain PrintableString");
        }
        names += (names.empty() ? "" : ",") + std::string("otherName:") + oid + ";PRINTABLESTRING:" + value;
    }
    return names;
}

void addExtensions(X509* certificate, X509* issuer, const CertificateRequest& request) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    bool authority = request.usage == Usage::CertificateAuthority;
    addExtension(certificate, &context, NID_basic_constraints,
                 authority ? "critical,CA:TRUE" : "critical,CA:FALSE");
    addExtension(certificate, &context, NID_subject_key_identifier, "hash");
    addExtension(certificate, &context, NID_authority_key_identifier, "keyid:always");
    switch (request.usage) {
        case Usage::CertificateAuthority:
            addExtension(certificate, &context, NID_key_usage,
                         "critical,keyCertSign,cRLSign,digitalSignature");
            break;
        case Usage::Server:
            addExtension(certificate, &context, NID_key_usage, "critical,digitalSignature,keyEncipherment");
            addExtension(certificate, &context, NID_ext_key_usage, "serverAuth");
            break;
        case Usage::Client:
            addExtension(certificate, &context, NID_key_usage,
                         "critical,digitalSignature,nonRepudiation,keyEncipherment");
            addExtension(certificate, &context, NID_ext_key_usage, "clientAuth,emailProtection");
            break;
        case Usage::ServerAndClient:
            addExtension(certificate, &context, NID_key_usage, "critical,digitalSignature,keyEncipherment");
            addExtension(certificate, &context, NID_ext_key_usage, "serverAuth,clientAuth");
            break;
    }
    std::string altNames = subjectAltNames(request);
    if (!altNames.empty()) {
        addExtension(certificate, &context, NID_subject_alt_name, altNames);
    }
}

// issuer == nullptr: self-signed.
Certificate build(const CertificateRequest& request, EVP_PKEY* subjectKey, const Certificate* issuer,
                  const PrivateKey& signingKey) {
    if (issuer) {
        check(X509_check_private_key(issuer->native(), signingKey.native()),
              "issuer key does not match issuer");
    }
    auto certificate = own(check(X509_new(), "X509_new"));
    X509* x = certificate.get();
    check(X509_set_version(x, X509_VERSION_3), "X509_set_version");
    check(ASN1_INTEGER_set_uint64(X509_get_serialNumber(x), request.serial), "serial");
    check(X509_gmtime_adj(X509_getm_notBefore(x), static_cast<long>(request.notBefore.count())) ? 1 : 0,
          "notBefore");
    check(X509_gmtime_adj(X509_getm_notAfter(x), static_cast<long>(request.notAfter.count())) ? 1 : 0,
          "notAfter");
    check(X509_set_pubkey(x, subjectKey), "X509_set_pubkey");
    setSubject(x, request.subject);
    X509* issuerCertificate = issuer ? issuer->native() : x;
    check(X509_set_issuer_name(x, X509_get_subject_name(issuerCertificate)), "X509_set_issuer_name");
    addExtensions(x, issuerCertificate, request);
    check(X509_sign(x, signingKey.native(), EVP_sha256()), "X509_sign");
    return Certificate::fromNative(x);
}

// Loading one provider explicitly stops the implicit default one: both are loaded, once, and
// unloaded at exit (before OpenSSL's own clean-up, which was set up earlier), so no handle leaks.
class LegacyProviders {
public:
    LegacyProviders()
        : legacy_(OSSL_PROVIDER_load(nullptr, "legacy")), default_(OSSL_PROVIDER_load(nullptr, "default")) {}
    ~LegacyProviders() {
        for (OSSL_PROVIDER* provider : {default_, legacy_}) {
            if (provider) {
                OSSL_PROVIDER_unload(provider);
            }
        }
    }
    LegacyProviders(const LegacyProviders&) = delete;
    LegacyProviders& operator=(const LegacyProviders&) = delete;
    bool loaded() const { return legacy_ && default_; }

private:
    OSSL_PROVIDER* legacy_;
    OSSL_PROVIDER* default_;
};

void loadLegacyProviders() {
    static const LegacyProviders providers;
    if (!providers.loaded()) {
        fail("OpenSSL legacy provider");
    }
}

}  // namespace

PrivateKey PrivateKey::generate(int rsaBits) {
    EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned int>(rsaBits));
    return PrivateKey(std::shared_ptr<EVP_PKEY>(check(key, "EVP_RSA_gen"), &EVP_PKEY_free));
}

PrivateKey PrivateKey::fromPem(std::string_view pem, const std::string& password) {
    Bio bio = readBio(pem);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>(password.c_str()));
    return PrivateKey(std::shared_ptr<EVP_PKEY>(check(key, "private key PEM"), &EVP_PKEY_free));
}

std::string PrivateKey::toPem() const {
    Bio bio = writeBio();
    check(PEM_write_bio_PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr, nullptr),
          "write key");
    return contents(bio.get());
}

Certificate Certificate::fromPem(std::string_view pem) {
    Bio bio = readBio(pem);
    return Certificate(
        own(check(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), "certificate PEM")));
}

std::vector<Certificate> Certificate::allFromPem(std::string_view pem) {
    Bio bio = readBio(pem);
    std::vector<Certificate> certificates;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        certificates.push_back(Certificate(own(certificate)));
    }
    ERR_clear_error();  // the read past the last certificate always reports "no start line"
    return certificates;
}

Certificate Certificate::fromNative(X509* certificate) {
    check(X509_up_ref(certificate), "X509_up_ref");
    return Certificate(own(certificate));
}

std::string Certificate::toPem() const {
    Bio bio = writeBio();
    check(PEM_write_bio_X509(bio.get(), certificate_.get()), "write certificate");
    return contents(bio.get());
}

std::string Certificate::subject() const {
    return nameLine(X509_get_subject_name(certificate_.get()));
}

std::string Certificate::issuer() const {
    return nameLine(X509_get_issuer_name(certificate_.get()));
}

std::string Certificate::serialHex() const {
    BIGNUM* number = check(ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate_.get()), nullptr), "serial");
    char* hex = BN_bn2hex(number);
    BN_free(number);
    std::string text = check(hex, "BN_bn2hex");
    OPENSSL_free(hex);
    return text;
}

Certificate issue(const CertificateRequest& request, const PrivateKey& subjectKey, const Certificate& issuer,
                  const PrivateKey& issuerKey) {
    return build(request, subjectKey.native(), &issuer, issuerKey);
}

Certificate issueForPublicKey(const CertificateRequest& request, EVP_PKEY* subjectPublicKey,
                              const Certificate& issuer, const PrivateKey& issuerKey) {
    return build(request, subjectPublicKey, &issuer, issuerKey);
}

Certificate issueSelfSigned(const CertificateRequest& request, const PrivateKey& key) {
    return build(request, key.native(), nullptr, key);
}

std::string toPemChain(const std::vector<Certificate>& certificates) {
    std::string pem;
    for (const auto& certificate : certificates) {
        pem += certificate.toPem();
    }
    return pem;
}

std::string toPkcs12(const PrivateKey& key, const Certificate& certificate,
                     const std::vector<Certificate>& chain, const std::string& password,
                     const std::string& friendlyName, Pkcs12Encryption encryption) {
    bool legacy = encryption == Pkcs12Encryption::LegacyRc2;
    int keyCipher = 0;  // 0: OpenSSL's defaults (AES-256-CBC, PBKDF2)
    int certificateCipher = 0;
    if (legacy) {
        loadLegacyProviders();
        keyCipher = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
        certificateCipher = NID_pbe_WithSHA1And40BitRC2_CBC;
    }
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> stack(
        sk_X509_new_null(), [](STACK_OF(X509) * s) { sk_X509_free(s); });
    for (const auto& link : chain) {
        check(sk_X509_push(stack.get(), link.native()), "sk_X509_push");
    }
    PKCS12* bundle =
        PKCS12_create(password.c_str(), friendlyName.empty() ? nullptr : friendlyName.c_str(), key.native(),
                      certificate.native(), stack.get(), keyCipher, certificateCipher, 0, legacy ? -1 : 0, 0);
    check(bundle, "PKCS12_create");
    if (legacy) {  // created without a MAC (-1 above): older readers expect SHA-1
        check(PKCS12_set_mac(bundle, password.c_str(), -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha1()),
              "PKCS12_set_mac");
    }
    Bio bio = writeBio();
    int written = i2d_PKCS12_bio(bio.get(), bundle);
    PKCS12_free(bundle);
    check(written, "i2d_PKCS12_bio");
    return contents(bio.get());
}

void writeFile(const std::filesystem::path& path, std::string_view bytes, bool secret) {
    try {
        files::replaceFile(path, bytes, secret ? files::FileAccess::OwnerOnly : files::FileAccess::AsUsual);
    } catch (const std::system_error& failure) {
        throw PkiError("cannot write " + path.string() + ": " + failure.code().message());
    }
}

}  // namespace kestrel::pki
