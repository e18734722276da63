/*
 * Loads the CA certificates of a PEM file into an in-memory store and judges a server certificate
 * against that store and the Windows roots. The constructor cuts the text at its BEGIN and END
 * markers, decodes each block to DER and adds it to store_. trust() then lets Windows build the
 * chain with the store as an additional source, and weighs the faults it reports. The store is
 * filled once and only read afterwards, until the destructor closes it.
 */
#include "transport/server_chain_check.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel {

namespace {

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// Faults that say nothing about who issued the chain: dates are WinHTTP's to check, and no
// revocation check is asked for.
constexpr DWORD kNotAboutTheIssuer =
    CERT_TRUST_IS_NOT_TIME_VALID | CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;

// Asks the decoder twice, first with no buffer to learn the size and then for the bytes. An empty
// result means the block did not decode, and the constructor passes over it.
std::vector<BYTE> derOf(std::string_view block) {
    DWORD size = 0;
    if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                              nullptr, &size, nullptr, nullptr)) {
        return {};
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                              der.data(), &size, nullptr, nullptr)) {
        return {};
    }
    der.resize(size);
    return der;
}

}  // namespace

ExtraAuthorities::ExtraAuthorities(const std::filesystem::path& pemFile)
    : store_(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr)) {
    std::ifstream in(pemFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int added = 0;
    for (std::size_t begin = text.find(kBegin); begin != std::string::npos;
         begin = text.find(kBegin, begin + 1)) {
        // A BEGIN without a later END stops the search, but the certificates added so far still
        // count.
        std::size_t end = text.find(kEnd, begin);
        if (end == std::string::npos) {
            break;
        }
        // The slice includes the END marker, because the decoder expects the header and footer:
        // with begin at 10 and end at 1000 it is 1000 + 25 - 10 = 1015 characters.
        std::vector<BYTE> der = derOf(std::string_view(text).substr(begin, end + kEnd.size() - begin));
        if (!der.empty() && CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, der.data(),
                                                             static_cast<DWORD>(der.size()),
                                                             CERT_STORE_ADD_ALWAYS, nullptr)) {
            ++added;
        }
    }
    // Reading through buffer iterators leaves the stream's flags alone, so a failed stream here is
    // one that did not open. The store is closed by hand because a destructor does not run when
    // its constructor throws.
    if (!in || added == 0) {
        CertCloseStore(store_, 0);
        throw std::runtime_error("Não foi possível ler os certificados de KESTREL32_CA_FILE");
    }
}

ExtraAuthorities::~ExtraAuthorities() {
    CertCloseStore(store_, 0);
}

bool ExtraAuthorities::trust(PCCERT_CONTEXT server) const {
    // The file's CAs and the intermediates the server sent, to build the chain from.
    HCERTSTORE candidates = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    CertAddStoreToCollection(candidates, store_, 0, 0);
    if (server->hCertStore != nullptr) {
        CertAddStoreToCollection(candidates, server->hCertStore, 0, 0);
    }
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    bool trusted = false;
    if (CertGetCertificateChain(nullptr, server, nullptr, candidates, &parameters, 0, nullptr, &chain) &&
        chain->cChain > 0) {
        // An expired certificate under a CA of the file reports 0x01 (dates) and 0x20 (untrusted
        // root); the mask leaves 0x20.
        const DWORD faults = chain->TrustStatus.dwErrorStatus & ~kNotAboutTheIssuer;
        const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
        PCCERT_CONTEXT root = simple.rgpElement[simple.cElement - 1]->pCertContext;
        PCCERT_CONTEXT inFile =
            CertFindCertificateInStore(store_, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, root, nullptr);
        // The untrusted root must be the only fault left: a bad signature or an incomplete chain
        // beside it refuses the server even when the last certificate is in the file.
        trusted = faults == 0 || (faults == CERT_TRUST_IS_UNTRUSTED_ROOT && inFile != nullptr);
        if (inFile != nullptr) {
            CertFreeCertificateContext(inFile);
        }
    }
    if (chain != nullptr) {
        CertFreeCertificateChain(chain);
    }
    CertCloseStore(candidates, 0);
    return trusted;
}

}  // namespace kestrel
