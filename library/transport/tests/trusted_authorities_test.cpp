/*
 * Builds test authorities and temporary folders, asks trustedAuthorities for a store from various
 * combinations of sources, and lets OpenSSL judge leaves against it. One table pairs sources with
 * the verification result expected for a leaf of each authority, which shows whether the folder or
 * the bundle was used. The other covers sources that must be read but cannot be, and compares the
 * start of the error message.
 */
#include "transport/trusted_authorities.h"

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>
#include <kestrel/testing/test_pki.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// The verification result of a leaf against the store, as a handshake would get it.
int verify(const TrustedAuthorities& trust, const IssuedCertificate& leaf) {
    std::unique_ptr<X509_STORE_CTX, void (*)(X509_STORE_CTX*)> context(X509_STORE_CTX_new(),
                                                                       X509_STORE_CTX_free);
    // The null last argument passes no intermediates, so a leaf verifies only when its issuer is
    // found through the store itself.
    X509_STORE_CTX_init(context.get(), trust.store.get(), leaf.certificate.native(), nullptr);
    // The outcome is read from the context's error code, which tells an unknown issuer from other
    // failures; X509_V_OK means accepted.
    X509_verify_cert(context.get());
    return X509_STORE_CTX_get_error(context.get());
}

// A folder as update-ca-certificates leaves it: each certificate under its subject's hash.
void writeHashed(const TemporaryFolder& folder, const TestAuthority& authority) {
    char name[16];
    // The zero padding matters: a hash of 0x1a2b gives "00001a2b.0", and isHashedName requires all
    // eight digits. With the terminator the name takes 11 of the 16 bytes.
    std::snprintf(name, sizeof name, "%08lx.0",
                  X509_NAME_hash_ex(X509_get_subject_name(authority.certificate().native()), nullptr, nullptr,
                                    nullptr));
    folder.write(name, authority.certificatePem());
}

struct Authorities {
    TestAuthority inBundle{"Bundle CA"};
    TestAuthority inFolder{"Folder CA"};
    TestAuthority extra{"Extra CA"};
    TestAuthority stranger{"Unknown CA"};
};

// Built on the first call and kept for the process, so every caller gets the same authorities.
Authorities& authorities() {
    static Authorities instance;
    return instance;
}

}  // namespace

TEST(TrustedAuthorities, AcceptsOnlyChainsOfTheSourcesInUse) {
    Authorities& a = authorities();
    TemporaryFolder files;
    TemporaryFolder hashed;
    TemporaryFolder unhashed;
    writeHashed(hashed, a.inFolder);
    // The same certificate as in the hashed folder, so only the file name differs; isHashedName
    // already rejects it at the "o".
    unhashed.write("folder-ca.pem", a.inFolder.certificatePem());
    std::string bundle = files.write("bundle.pem", a.inBundle.certificatePem()).string();
    std::string extra = files.write("extra.pem", a.extra.certificatePem()).string();
    std::string garbage = files.write("garbage.pem", "not a certificate\n").string();
    const IssuedCertificate byBundle = a.inBundle.issueServer();
    const IssuedCertificate byFolder = a.inFolder.issueServer();
    const IssuedCertificate byExtra = a.extra.issueServer();
    const IssuedCertificate byStranger = a.stranger.issueServer();
    constexpr int kUnknown = X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY;

    struct Case {
        const char* name;
        TrustSources sources;
        // The stranger has no column because its leaf must be refused in every case.
        int bundleResult, folderResult, extraResult;
    };
    const Case cases[] = {
        // The hashed folder answers by itself; the bundle is never opened, even when unreadable.
        {"hashed folder", {bundle, hashed.path().string(), extra}, kUnknown, X509_V_OK, X509_V_OK},
        {"hashed folder, bad bundle",
         {garbage, hashed.path().string(), extra},
         kUnknown,
         X509_V_OK,
         X509_V_OK},
        // Without hashed names the folder cannot be searched: the bundle is read instead.
        {"folder without hashed names",
         {bundle, unhashed.path().string(), extra},
         X509_V_OK,
         kUnknown,
         X509_V_OK},
        {"missing folder", {bundle, files.file("none"), extra}, X509_V_OK, kUnknown, X509_V_OK},
        {"bundle only", {bundle, "", ""}, X509_V_OK, kUnknown, kUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case differs from the one before in at least one path, so the cached store does not
        // match and the sources are read again.
        TrustedAuthorities trust = trustedAuthorities(c.sources);
        EXPECT_EQ(verify(trust, byBundle), c.bundleResult);
        EXPECT_EQ(verify(trust, byFolder), c.folderResult);
        EXPECT_EQ(verify(trust, byExtra), c.extraResult);
        EXPECT_EQ(verify(trust, byStranger), kUnknown);
    }
}

TEST(TrustedAuthorities, ReportsAnUnreadableSourceItHasToRead) {
    TemporaryFolder files;
    std::string garbage = files.write("garbage.pem", "not a certificate\n").string();
    struct Case {
        const char* name;
        TrustSources sources;
        const char* message;
    };
    const Case cases[] = {
        {"bundle without a folder",
         {garbage, "", ""},
         "Não foi possível ler os certificados confiáveis do sistema ("},
        {"extra file",
         {"", "", files.file("missing.pem")},
         "Não foi possível ler os certificados de KESTREL32_CA_FILE ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            trustedAuthorities(c.sources);
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no failure";
        } catch (const TrustSourceError& failure) {
            // rfind from position 0 can match only at the start, so this is a prefix test; the
            // path that follows in the message varies with the temporary folder.
            EXPECT_EQ(std::string(failure.what()).rfind(c.message, 0), 0u) << failure.what();
        }
    }
}
