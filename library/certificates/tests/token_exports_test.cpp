// Token rows through the real exports, as a host uses them: the library is loaded by name and posts
// to loopback TLS servers that require a client certificate and report which one they saw. The key
// was made on a software token (SoftHSM2) in the test's own folder and never leaves it. No display:
// the PIN comes from KESTREL32_TOKEN_PIN and the library's windows are read from standard error.
//
// A process keeps its token sessions (and their logins) between calls, so each suite here runs in
// a process of its own (see CMakeLists.txt).
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/https_test_server.h>
#include <kestrel/testing/soft_token.h>
#include <kestrel/testing/temporary_folder.h>

#include "kestrel32.h"
#include "store_test_support.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kPin = "739155";  // distinctive: the log is searched for it
constexpr const char* kNoCertificate =
    "ATENÇÃO: Nenhum certificado selecionado. O procedimento foi cancelado.";

using ConfigUfIdx = decltype(&fncGNREConfigUFidx);
using test::CallOutcome;
using test::StandardErrorCapture;

// What every suite shares: two folder certificates (rows 0 and 1) and one token certificate (row 2),
// all from one test CA. The token is made before the library first loads the module.
struct TokenWorld {
    explicit TokenWorld(testing::SoftTokenOptions options) : token(folder.path() / "token", options) {
        fs::create_directories(folder.path() / "programa");
        pki::writeFile(folder.path() / "ca.pem", ca.certificatePem());
        for (const char* name : {"EMPRESA ZERO LTDA:11111111000111", "EMPRESA UM LTDA:22222222000122"}) {
            folderCertificates.push_back(ca.issueClient(name));
            test::addToStore(store, folderCertificates.back());
        }
        tokenCertificate = token.addCertifiedKey(ca, "01", "EMPRESA TOKEN LTDA", "11222333000181");
        environment.set("KESTREL32_CERT_STORE", store.folder());
        environment.set("KESTREL32_APP_DIR", folder.path() / "programa");
        environment.set("KESTREL32_CA_FILE", folder.path() / "ca.pem");
        environment.set("KESTREL32_UI", "headless");
        environment.set("KESTREL32_CONNECT_TIMEOUT", "10");
        environment.set("KESTREL32_RECEIVE_TIMEOUT", "10");
        environment.set("KESTREL32_PKCS11_MODULES", testing::SoftToken::modulePath());
        environment.set("KESTREL32_LOG", folder.path() / "kestrel32.log");
    }

    testing::TemporaryFolder folder;
    testing::ScopedEnvironment environment;
    testing::TestAuthority ca{"AC KESTREL TESTE"};
    certificates::FolderStore store{folder.path() / "MY"};
    std::vector<testing::IssuedCertificate> folderCertificates;
    testing::SoftToken token;
    pki::Certificate tokenCertificate = ca.certificate();
};

class TokenExportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library = ::dlopen(KESTREL32_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        configUfIdx = reinterpret_cast<ConfigUfIdx>(::dlsym(library, "fncGNREConfigUFidx"));
        ASSERT_NE(configUfIdx, nullptr);
    }

    // The suite TokenWithoutPss gets a token that signs only with RSA PKCS#1 v1.5: no PSS, no raw RSA.
    static TokenWorld& world() {
        static TokenWorld made([] {
            testing::SoftTokenOptions options;
            options.userPin = kPin;
            const std::string suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
            options.resetOnFork = suite == "TokenFork";
            if (std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) ==
                "TokenWithoutPss") {
                options.removedMechanisms = {"CKM_RSA_X_509",           "CKM_RSA_PKCS_PSS",
                                             "CKM_SHA1_RSA_PKCS_PSS",   "CKM_SHA224_RSA_PKCS_PSS",
                                             "CKM_SHA256_RSA_PKCS_PSS", "CKM_SHA384_RSA_PKCS_PSS",
                                             "CKM_SHA512_RSA_PKCS_PSS"};
            }
            return options;
        }());
        return made;
    }

    // One fncGNREConfigUFidx call (homologation, São Paulo) to a server; complete response asked for.
    CallOutcome call(const testing::HttpsTestServer& server, int certificateIndex) {
        ::setenv("KESTREL32_HOST_HOMOLOGACAO", ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
        StandardErrorCapture capture(world().folder.path() / "stderr.txt");
        const char* result = configUfIdx("<TConsultaConfigUf/>", 35, 2, "1.00", 1, 0, certificateIndex);
        std::string text = result != nullptr ? result : "(null)";
        return {text, capture.release()};
    }

    void writeDefault(const std::string& text) const {
        pki::writeFile(world().folder.path() / "programa" / "DefCertificado.res", text);
    }

    static inline void* library = nullptr;
    static inline ConfigUfIdx configUfIdx = nullptr;
    testing::ScopedEnvironment environment;
    testing::HttpsTestServer requiring{world().ca.issueServer(),
                                       {.requiredClientCa = world().ca.certificate()}};
};

constexpr int kTokenRow = 2;

// The rows as the folder store and the token make them, presented through the caller's index.
class TokenRows : public TokenExportsTest {};

TEST_F(TokenRows, FolderRowsKeepTheirNumbersAndTheTokenRowComesAfterThem) {
    environment.set("KESTREL32_TOKEN_PIN", kPin);
    for (int row : {0, 1, kTokenRow}) {
        CallOutcome outcome = call(requiring, row);
        EXPECT_THAT(outcome.result, Not(StartsWith("-"))) << row << ": " << outcome.result;
        EXPECT_EQ(outcome.standardError, "") << row;
    }
    const std::vector<testing::RecordedRequest> seen = requiring.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].clientCertificateSubject, world().folderCertificates[0].certificate.subject());
    EXPECT_EQ(seen[1].clientCertificateSubject, world().folderCertificates[1].certificate.subject());
    EXPECT_EQ(seen[2].clientCertificateSubject, world().tokenCertificate.subject());

    CallOutcome beyond = call(requiring, kTokenRow + 1);
    EXPECT_THAT(beyond.standardError, HasSubstr("tem 3 certificados (linhas 0 a 2)"));
}

TEST_F(TokenRows, AnIndexThatPresentedTheTokenKeepsPresentingItWhenTheRowsMove) {
    environment.set("KESTREL32_TOKEN_PIN", kPin);
    ASSERT_THAT(call(requiring, kTokenRow).result, Not(StartsWith("-")));
    // A folder certificate imported since takes row 2; the token's row is now 3.
    const std::size_t imported =
        test::addToStore(world().store, world().ca.issueClient("EMPRESA NOVA:33333333000133"));
    ASSERT_EQ(imported, 2u);
    CallOutcome moved = call(requiring, kTokenRow);
    world().store.remove(imported);
    EXPECT_THAT(moved.result, Not(StartsWith("-"))) << moved.result;
    EXPECT_EQ(moved.standardError, "");
    const std::vector<testing::RecordedRequest> seen = requiring.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].clientCertificateSubject, world().tokenCertificate.subject());
}

TEST_F(TokenRows, TheDefaultFileFindsTheTokenCertificateByItsIdentity) {
    // Written when the token row was row 1; a folder certificate has been imported since.
    writeDefault("1\r\ntoken\t" + world().token.serial() + "\t01\r\n");
    environment.set("KESTREL32_TOKEN_PIN", kPin);
    CallOutcome found = call(requiring, -1);
    EXPECT_THAT(found.result, Not(StartsWith("-"))) << found.result;
    ASSERT_EQ(requiring.requests().size(), 1u);
    EXPECT_EQ(requiring.requests()[0].clientCertificateSubject, world().tokenCertificate.subject());

    writeDefault("2\r\ntoken\t" + world().token.serial() + "\t02\r\n");  // a key the token does not hold
    CallOutcome missing = call(requiring, -1);
    EXPECT_THAT(
        missing.standardError,
        HasSubstr("DefCertificado.res indica o certificado do token de série " + world().token.serial() +
                  " (chave 02), que não está entre os certificados disponíveis."));
    EXPECT_THAT(missing.result, StartsWith("-1 ERRO: "));
    EXPECT_EQ(requiring.requests().size(), 1u) << "row 2 was not presented in its place";
}

TEST_F(TokenRows, ThePinReachesNeitherTheLogNorStandardError) {
    environment.set("KESTREL32_TOKEN_PIN", kPin);
    CallOutcome outcome = call(requiring, kTokenRow);
    EXPECT_THAT(outcome.result, Not(StartsWith("-"))) << outcome.result;
    const std::string log = testing::readFile(world().folder.path() / "kestrel32.log");
    EXPECT_FALSE(log.empty()) << "the call was recorded";
    EXPECT_THAT(log, Not(HasSubstr(kPin)));
    EXPECT_THAT(outcome.standardError, Not(HasSubstr(kPin)));
}

TEST_F(TokenRows, HostThreadsShareTheTokensLoggedInSession) {
    constexpr int kThreads = 6;
    constexpr int kCallsEach = 4;
    environment.set("KESTREL32_TOKEN_PIN", kPin);
    environment.set("KESTREL32_HOST_HOMOLOGACAO", "127.0.0.1:" + std::to_string(requiring.port()));
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&failed, thread] {
            for (int call = 0; call < kCallsEach; ++call) {
                // Odd threads alternate with a folder row, so listing and signing overlap.
                const int row = thread % 2 == 1 && call % 2 == 1 ? 0 : kTokenRow;
                const char* result = configUfIdx("<TConsultaConfigUf/>", 35, 2, "1.00", 1, 0, row);
                if (result == nullptr || result[0] == '-') {
                    ++failed;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failed.load(), 0);
    const std::vector<testing::RecordedRequest> seen = requiring.requests();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kCallsEach));
    const auto fromToken =
        std::count_if(seen.begin(), seen.end(), [](const testing::RecordedRequest& request) {
            return request.clientCertificateSubject == world().tokenCertificate.subject();
        });
    EXPECT_EQ(fromToken, kThreads * kCallsEach - (kThreads / 2) * (kCallsEach / 2));
}

// The PIN: cancelled, wrong, then right, in one process whose token has not been logged in yet.
class TokenPin : public TokenExportsTest {};

TEST_F(TokenPin, NoPinMakesNoLoginAWrongPinEndsTheCallAndTheRightOneWorks) {
    environment.unset("KESTREL32_TOKEN_PIN");
    CallOutcome cancelled = call(requiring, kTokenRow);
    EXPECT_THAT(cancelled.standardError, HasSubstr("defina KESTREL32_TOKEN_PIN"));
    EXPECT_THAT(cancelled.standardError,
                HasSubstr(std::string(kNoCertificate) + "\nkestrel32: O PIN do token «TOKEN TESTE» (série " +
                          world().token.serial() + ") não foi informado; nenhum login foi tentado."));
    EXPECT_THAT(cancelled.result, StartsWith("-1 ERRO: "));

    environment.set("KESTREL32_TOKEN_PIN", "000000");
    CallOutcome wrong = call(requiring, kTokenRow);
    EXPECT_THAT(
        wrong.standardError,
        HasSubstr("kestrel32: ERRO: PIN incorreto para o token «TOKEN TESTE» (série " +
                  world().token.serial() +
                  "). Nenhuma nova tentativa foi feita, para não bloquear o token; confira o PIN e repita "
                  "a operação."));
    EXPECT_THAT(wrong.standardError, Not(HasSubstr("000000")));
    EXPECT_THAT(wrong.result, StartsWith("-1 ERRO: "));
    EXPECT_TRUE(requiring.requests().empty());

    environment.set("KESTREL32_TOKEN_PIN", kPin);
    CallOutcome right = call(requiring, kTokenRow);
    EXPECT_THAT(right.result, Not(StartsWith("-"))) << right.result;
    ASSERT_EQ(requiring.requests().size(), 1u);
    EXPECT_EQ(requiring.requests()[0].clientCertificateSubject, world().tokenCertificate.subject());

    environment.unset("KESTREL32_TOKEN_PIN");  // the session stays logged in: no PIN asked again
    CallOutcome again = call(requiring, kTokenRow);
    EXPECT_THAT(again.result, Not(StartsWith("-"))) << again.result;
    EXPECT_EQ(again.standardError, "");
}

// The token pulled out between two calls: the row is gone and the call says so.
class TokenRemoved : public TokenExportsTest {};

TEST_F(TokenRemoved, TheNextCallSaysTheTokenWasRemoved) {
    environment.set("KESTREL32_TOKEN_PIN", kPin);
    writeDefault("2\r\ntoken\t" + world().token.serial() + "\t01\r\n");
    CallOutcome before = call(requiring, -1);
    ASSERT_THAT(before.result, Not(StartsWith("-"))) << before.result;

    fs::remove_all(world().token.tokenFolder());
    CallOutcome after = call(requiring, -1);
    EXPECT_THAT(after.result, StartsWith("-1 ERRO: "));
    const std::string removed = "O token «TOKEN TESTE» (série " + world().token.serial() +
                                ") foi removido. Conecte-o de novo e repita a operação.";
    EXPECT_THAT(after.standardError, HasSubstr("kestrel32: ERRO: " + removed));
    CallOutcome byIndex = call(requiring, kTokenRow);
    EXPECT_THAT(byIndex.standardError,
                HasSubstr("tem 2 certificados (linhas 0 a 1).\nkestrel32: " + removed));
    EXPECT_THAT(byIndex.result, StartsWith("-1 ERRO: "));
    EXPECT_EQ(requiring.requests().size(), 1u);
}

// A host that forks after a call with a token row: the child never uses the parent's session or
// login (libp11 would log the child in again with the parent's PIN): it opens the token itself and
// asks for the PIN. The parent keeps its logged-in session.
class TokenFork : public TokenExportsTest {};

TEST_F(TokenFork, TheChildLogsInForItselfAndTheParentKeepsItsSession) {
    environment.set("KESTREL32_TOKEN_PIN", kPin);
    ASSERT_THAT(call(requiring, kTokenRow).result, Not(StartsWith("-")));
    const fs::path childOutcome = world().folder.path() / "filho.txt";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::unsetenv("KESTREL32_TOKEN_PIN");
        const CallOutcome withoutPin = call(requiring, kTokenRow);
        ::setenv("KESTREL32_TOKEN_PIN", kPin, 1);
        const CallOutcome withPin = call(requiring, kTokenRow);
        const bool sent = withPin.result.rfind('-', 0) != 0;
        pki::writeFile(childOutcome, withoutPin.standardError + "\n--\n" + (sent ? "ok" : withPin.result));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string seenByChild = testing::readFile(childOutcome);
    EXPECT_THAT(seenByChild, HasSubstr("não foi informado; nenhum login foi tentado"));
    EXPECT_THAT(seenByChild, ::testing::EndsWith("\n--\nok"))
        << "with its own login the child's call went through";

    environment.unset("KESTREL32_TOKEN_PIN");
    CallOutcome parent = call(requiring, kTokenRow);
    EXPECT_THAT(parent.result, Not(StartsWith("-"))) << parent.result;
    EXPECT_EQ(parent.standardError, "");
}

// A token that cannot make an RSA-PSS signature still authenticates, over TLS 1.2, whatever the
// server offers.
class TokenWithoutPss : public TokenExportsTest {};

TEST_F(TokenWithoutPss, StillCompletesTheHandshake) {
    environment.set("KESTREL32_TOKEN_PIN", kPin);
    testing::HttpsTestServer onlyTls12{
        world().ca.issueServer(),
        {.requiredClientCa = world().ca.certificate(),
         .tls12Suites = "ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384"}};
    for (const testing::HttpsTestServer* server : {&requiring, &onlyTls12}) {
        CallOutcome outcome = call(*server, kTokenRow);
        EXPECT_THAT(outcome.result, Not(StartsWith("-"))) << outcome.result;
        ASSERT_EQ(server->requests().size(), 1u);
        EXPECT_EQ(server->requests()[0].clientCertificateSubject, world().tokenCertificate.subject());
    }
}

}  // namespace
}  // namespace kestrel
