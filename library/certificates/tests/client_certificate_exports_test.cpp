// The before-post hook through the real exports, as a host uses them: the library is loaded by
// name and posts to a loopback TLS server that requires a client certificate and reports which
// one it saw. No display: the library's windows are the headless ones, read from standard error.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/https_test_server.h>
#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/temporary_folder.h>

#include "kestrel32.h"
#include "store_test_support.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Compared after successful and failed selections alike: the post keeps this content type whether
// or not a certificate was chosen.
constexpr const char* kSoap12 = "application/soap+xml; charset=utf-8";
constexpr const char* kNoCertificate =
    "ATENÇÃO: Nenhum certificado selecionado. O procedimento foi cancelado.";

using ConfigUfIdx = decltype(&fncGNREConfigUFidx);
using test::CallOutcome;
using test::StandardErrorCapture;

// Each test gets its own store, CA and two servers in a temporary folder, but the loaded library
// is shared by the suite. An index set by one test can therefore still be in force when the next
// begins in the same process, which is why a test's first request goes through call() with an
// explicit index.
class ClientCertificateExportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // RTLD_NOW makes an unresolved symbol fail here, with a dlerror text, instead of in the
        // middle of a test. RTLD_LOCAL keeps the library's symbols out of the global scope, so the
        // exports are reached through dlsym.
        library = ::dlopen(KESTREL32_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        configUfIdx = reinterpret_cast<ConfigUfIdx>(::dlsym(library, "fncGNREConfigUFidx"));
        ASSERT_NE(configUfIdx, nullptr);
    }

    // The members are already built when this body runs, so the servers are listening and the
    // store object exists. Certificates go into the store and into issued in the same order:
    // EMPRESA ZERO is row 0 and EMPRESA UM is row 1.
    ClientCertificateExportsTest() {
        fs::create_directories(hostFolder());
        pki::writeFile(folder.path() / "ca.pem", ca.certificatePem());
        for (const char* name : {"EMPRESA ZERO LTDA:11111111000111", "EMPRESA UM LTDA:22222222000122"}) {
            issued.push_back(ca.issueClient(name));
            test::addToStore(store, issued.back());
        }
        environment.set("KESTREL32_CERT_STORE", store.folder());
        environment.set("KESTREL32_APP_DIR", hostFolder());
        environment.set("KESTREL32_CA_FILE", folder.path() / "ca.pem");
        environment.set("KESTREL32_UI", "headless");
        environment.set("KESTREL32_CONNECT_TIMEOUT", "10");
        environment.set("KESTREL32_RECEIVE_TIMEOUT", "10");
    }

    fs::path hostFolder() const { return folder.path() / "programa"; }
    void writeDefault(const std::string& text) const {
        pki::writeFile(hostFolder() / "DefCertificado.res", text);
    }

    // One fncGNREConfigUFidx call (homologation, São Paulo) to a server; complete response asked for.
    CallOutcome call(const testing::HttpsTestServer& server, int certificateIndex) {
        // Set on each call because the two servers have different ports and a test may post to
        // both.
        environment.set("KESTREL32_HOST_HOMOLOGACAO", "127.0.0.1:" + std::to_string(server.port()));
        StandardErrorCapture capture(folder.path() / "stderr.txt");
        const char* result = configUfIdx("<TConsultaConfigUf/>", 35, 2, "1.00", 1, 0, certificateIndex);
        std::string text = result != nullptr ? result : "(null)";
        // release() puts standard error back before the file is read, so later gtest output is not
        // captured. The destructor's second release() finds nothing left to restore.
        return {text, capture.release()};
    }

    // Valid only for rows 0 and 1, and only while a test leaves the store as the constructor
    // filled it, since issued does not follow later changes.
    std::string subjectOfRow(int row) const {
        return issued[static_cast<std::size_t>(row)].certificate.subject();
    }

    static inline void* library = nullptr;
    static inline ConfigUfIdx configUfIdx = nullptr;

    testing::ScopedEnvironment environment;  // put back after each test, first made, last undone
    testing::TemporaryFolder folder;
    // Declared before the servers because their initializers issue server certificates from it;
    // moving it below them would use an authority that is not yet constructed.
    testing::TestAuthority ca{"AC KESTREL TESTE"};
    certificates::FolderStore store{folder.path() / "MY"};
    std::vector<testing::IssuedCertificate> issued;
    // The two servers differ only in the client CA. This one shows which certificate was
    // presented, or fails the call when there is none; the open one shows whether a request still
    // goes out after a selection that chose nothing.
    testing::HttpsTestServer requiring{ca.issueServer(), {.requiredClientCa = ca.certificate()}};
    testing::HttpsTestServer open{ca.issueServer()};
};

// The default file holds text that would produce an error message if it were read, so the empty
// standard error shows that the index bypasses it. The server keeps its requests in order, hence
// seen[0] belongs to row 0 and seen[1] to row 1.
TEST_F(ClientCertificateExportsTest, TheIndexPresentsThatRowOfTheStore) {
    writeDefault("abc\r\n");  // not read while an index is set
    for (int row : {0, 1}) {
        CallOutcome outcome = call(requiring, row);
        EXPECT_THAT(outcome.result, Not(StartsWith("-"))) << outcome.result;
        EXPECT_EQ(outcome.standardError, "");
    }
    std::vector<testing::RecordedRequest> seen = requiring.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].clientCertificateSubject, subjectOfRow(0));
    EXPECT_EQ(seen[1].clientCertificateSubject, subjectOfRow(1));
    for (const testing::RecordedRequest& request : seen) {
        EXPECT_EQ(request.header("Content-Type"), kSoap12);
    }
}

TEST_F(ClientCertificateExportsTest, AnIndexStaysInForceForLaterCallsOfEveryForm) {
    ASSERT_THAT(call(requiring, 1).result, Not(StartsWith("-")));
    // This form has no index parameter, so the row 1 certificate in the second request can only
    // come from the index left by the call before it.
    auto configUf = reinterpret_cast<decltype(&fncGNREConfigUF)>(::dlsym(library, "fncGNREConfigUF"));
    ASSERT_NE(configUf, nullptr);
    std::string plain = configUf("<TConsultaConfigUf/>", 35, 2, "1.00", 1, 0);
    EXPECT_THAT(plain, Not(StartsWith("-"))) << plain;
    ASSERT_EQ(requiring.requests().size(), 2u);
    EXPECT_EQ(requiring.requests()[1].clientCertificateSubject, subjectOfRow(1))
        << "the plain form kept row 1";

    // -1 brings back the usual choice: here no default file, so the (headless) dialog.
    CallOutcome usual = call(requiring, -1);
    EXPECT_THAT(usual.standardError, HasSubstr(kNoCertificate));
    EXPECT_THAT(usual.result, StartsWith("-1 ERRO: "));
}

// Row 1 is what tells the file's number apart from a fallback to the first row. The trailing CR LF
// must not spoil the conversion to a number.
TEST_F(ClientCertificateExportsTest, TheDefaultFileChoosesWhenNoIndexIsSet) {
    writeDefault("1\r\n");
    CallOutcome outcome = call(requiring, -1);
    EXPECT_THAT(outcome.result, Not(StartsWith("-"))) << outcome.result;
    EXPECT_EQ(outcome.standardError, "") << "no dialog, no message";
    ASSERT_EQ(requiring.requests().size(), 1u);
    EXPECT_EQ(requiring.requests()[0].clientCertificateSubject, subjectOfRow(1));
    EXPECT_EQ(requiring.requests()[0].header("Content-Type"), kSoap12);
}

// The conversion error is shown but does not stop the post. What follows depends on the server:
// the one that requires a certificate ends in an error result, the open one receives the request.
TEST_F(ClientCertificateExportsTest, ADefaultFileThatIsNotANumberStillSendsTheRequest) {
    writeDefault("abc\r\n");
    CallOutcome refused = call(requiring, -1);
    EXPECT_THAT(refused.standardError, HasSubstr("'abc' is not a valid integer value"));
    // The result text is in the ANSI code page: only its ASCII start is compared.
    EXPECT_THAT(refused.result, StartsWith("-1 ERRO: Exception disparada durante transmiss"));
    EXPECT_TRUE(requiring.requests().empty()) << "the server refused the handshake";

    CallOutcome sent = call(open, -1);
    EXPECT_THAT(sent.standardError, HasSubstr("'abc' is not a valid integer value"));
    EXPECT_THAT(sent.result, Not(StartsWith("-"))) << sent.result;
    ASSERT_EQ(open.requests().size(), 1u) << "the request went out without a certificate";
    EXPECT_EQ(open.requests()[0].header("Content-Type"), kSoap12);
}

// With two rows, index 2 is the smallest one out of range, so this catches a bound that is off by
// one.
TEST_F(ClientCertificateExportsTest, AnIndexBeyondTheLastRowSelectsNothing) {
    CallOutcome refused = call(requiring, 2);
    // One substring spans both lines, which also fixes their order and that nothing is written
    // between them.
    EXPECT_THAT(refused.standardError,
                HasSubstr(std::string("kestrel32: ") + kNoCertificate +
                          "\nkestrel32: Foi pedida a linha 2 pelo índice do certificado, mas "
                          "o repositório de certificados tem 2 certificados (linhas 0 a 1).\n"));
    EXPECT_THAT(refused.result, StartsWith("-1 ERRO: "));

    // The message speaks of a cancelled procedure, yet only the selection ends: the open server
    // still receives the post.
    CallOutcome sent = call(open, 2);
    EXPECT_THAT(sent.standardError, HasSubstr(kNoCertificate));
    ASSERT_EQ(open.requests().size(), 1u);
    EXPECT_EQ(open.requests()[0].header("Content-Type"), kSoap12);
}

// With index -1 and no default file written, the dialog is the last way to choose. Its headless
// form gives the same message as an index out of range, and the request goes out all the same.
TEST_F(ClientCertificateExportsTest, WithoutIndexNorDefaultTheHeadlessDialogCancels) {
    CallOutcome sent = call(open, -1);
    EXPECT_THAT(sent.standardError, HasSubstr(kNoCertificate));
    ASSERT_EQ(open.requests().size(), 1u);
    EXPECT_EQ(open.requests()[0].header("Content-Type"), kSoap12);
}

}  // namespace
}  // namespace kestrel
