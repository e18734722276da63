// kestrel certificados, run as a process as a user runs it: the store the library reads, filled
// from PKCS#12 files, and the test certificates made for the simulator.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/pki.h>
#include <kestrel/testing/full_disk.h>
#include <kestrel/testing/soft_token.h>
#include <kestrel/testing/temporary_folder.h>
#include <kestrel/testing/test_pki.h>
#include <openssl/x509v3.h>

#include "process_runner.h"

namespace {

namespace fs = std::filesystem;
using kestrel::testing::ProcessOptions;
using kestrel::testing::ProcessResult;
using kestrel::testing::readFile;
using kestrel::testing::runProcess;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the built kestrel program as a child process and compares its exit code, its output and the
// store folder with what is expected. The fixture keeps a password file and the store path in a
// temporary folder, and its kestrel() helper points the child at that store through
// KESTREL32_CERT_STORE. A typical test makes a certificate with criar-teste, imports the resulting
// .pfx, and then lists, removes or parses what landed in the store. Children started through
// runProcess have no terminal as input, so password and PIN prompts are tested through
// runOnTerminal, which holds the other end of a pseudo-terminal.
const fs::path kKestrel = KESTREL_PROGRAM;
constexpr const char* kPassword = "senha com espaço";

// Runs a program on a new pseudo-terminal, typing input after the prompt appears; returns what the
// terminal showed (the program's output and the terminal's echo) and the exit code.
struct TerminalRun {
    // Stays -1 when the program did not end before the deadline, and is also -1 when a signal
    // ended it, so a check for 0 fails in both cases.
    int exitCode = -1;
    std::string screen;
};

TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const std::string& prompt,
                          const std::string& typed, const std::map<std::string, std::string>& environment) {
    int terminal = -1;
    // In the child, forkpty makes the new terminal its standard input, output and error, so the
    // program finds a terminal where it asks for a password. The parent gets the other end in
    // terminal, and what it writes there arrives as if typed.
    pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        // The child's own environment, between fork and exec: nothing of it reaches the tests.
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(kKestrel.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        // The null pointer ends the list for execv, which returns only when it fails. _exit then
        // ends the child with 127 at once, without running the test program's exit handlers or
        // flushing its copied output buffers a second time.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    TerminalRun run;
    bool typedYet = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{terminal, POLLIN, 0};
        // The wait of 100 ms lets the loop look at the deadline again while the program is silent.
        if (::poll(&ready, 1, 100) > 0) {
            char buffer[512];
            ssize_t count = ::read(terminal, buffer, sizeof buffer);
            // Once no process holds the terminal any more, Linux answers the read with an error
            // rather than with 0, so both count as the end of the output.
            if (count <= 0) {
                break;  // the program ended and closed the terminal
            }
            run.screen.append(buffer, static_cast<std::size_t>(count));
        }
        // The search covers the whole screen so far because one read may bring only part of the
        // prompt. Typing waits for the prompt, since characters that arrive while echo is still on
        // are shown by the terminal itself and would make the no-echo checks fail.
        if (!typedYet && run.screen.find(prompt) != std::string::npos) {
            ssize_t written = ::write(terminal, typed.data(), typed.size());
            typedYet = written == static_cast<ssize_t>(typed.size());
        }
    }
    // The terminal closes as the program exits; give it until the deadline to be reaped.
    int status = 0;
    pid_t ended = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs and its pid once it has ended. It
    // is called before the deadline is compared, so a child that has already ended is collected
    // even if reading used up the time. One that still runs afterwards is killed and then waited
    // for, which leaves no zombie.
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        ::usleep(10 * 1000);
    }
    if (ended == child) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ::close(terminal);
    return run;
}

class CertificadosCli : public kestrel::testing::TemporaryFolderTest {
protected:
    CertificadosCli() { kestrel::pki::writeFile(passwordFile(), std::string(kPassword) + "\n", true); }

    fs::path store() const { return folder().path() / "MY"; }
    std::string passwordFile() const { return folder().file("senha.txt"); }

    // arguments comes by value because the command "certificados" is put in front of the caller's
    // list; an empty list therefore runs plain "kestrel certificados". The password for
    // --senha-stdin goes in input.
    ProcessResult kestrel(std::vector<std::string> arguments, std::string input = {}) const {
        arguments.insert(arguments.begin(), "certificados");
        ProcessOptions options;
        options.environment["KESTREL32_CERT_STORE"] = store().string();
        options.input = std::move(input);
        options.timeLimit = std::chrono::seconds(60);
        return runProcess(kKestrel, arguments, options);
    }

    // A test CA and taxpayer certificate in folder name; returns the .pfx path.
    std::string createTestCertificate(const std::string& name, const std::string& cnpj) const {
        const ProcessResult created =
            kestrel({"criar-teste", folder().file(name), "--cnpj", cnpj, "--senha-arquivo", passwordFile()});
        // The helper returns a value, so it can only use EXPECT: the ASSERT macros need a function
        // that returns void. After a failed creation the test goes on with the path of a file that
        // may not exist.
        EXPECT_EQ(created.exitCode, 0) << created.err;
        return folder().file(name) + "/empresa-teste.pfx";
    }
};

TEST_F(CertificadosCli, ImportsListsAndRemovesInRowOrder) {
    const std::string first = createTestCertificate("a", "11222333000181");
    const std::string second = createTestCertificate("b", "99888777000100");

    const ProcessResult imported = kestrel({"importar", first, "--senha-arquivo", passwordFile()});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_THAT(imported.out, HasSubstr("Importado na linha 0: EMPRESA DE TESTE LTDA:11222333000181"));
    // This import takes the password from standard input and the one before took it from a file,
    // so both ways that need no terminal are covered.
    EXPECT_EQ(kestrel({"importar", second, "--senha-stdin"}, std::string(kPassword) + "\n").exitCode, 0);

    const ProcessResult listed = kestrel({"listar"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_THAT(listed.out, HasSubstr("Repositório: " + store().string()));
    EXPECT_THAT(listed.out,
                ::testing::ContainsRegex("Linha +Certificado ID +Empresa Certificada +Empresa Certificadora "
                                         "+Válidade De +Válido Até +Chave Privada +Onde\n"));
    EXPECT_THAT(listed.out,
                ::testing::ContainsRegex("\n0 +[0-9A-F ]+ +EMPRESA DE TESTE LTDA:11222333000181 +AC KESTREL "
                                         "TESTE +[0-9/: ]+ +Yes +repositório\n1 +.*:99888777000100 .* Yes "
                                         "+repositório\n"));

    const ProcessResult removed = kestrel({"remover", "0"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_THAT(removed.out, HasSubstr("As linhas seguintes subiram uma posição"));
    // The second certificate now answers to row 0. Whoever removes several rows has to start from
    // the highest number or list again after each removal.
    EXPECT_THAT(kestrel({"listar"}).out, ::testing::ContainsRegex("\n0 +.*:99888777000100 "));
}

TEST_F(CertificadosCli, RefusalsLeaveTheStoreAsItWas) {
    const std::string pfx = createTestCertificate("a", "11222333000181");
    // The cases run in order against one store, so the refusal of "remover 0" with a count of 0
    // also shows that the failed imports before it added nothing. Here exit code 2 goes with a
    // command line that cannot be carried out as given, such as --senha-stdin together with
    // --senha-arquivo, and 5 with a file, password or row that fails when it is used.
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"importar", pfx, "--senha-stdin"}, "errada\n", 5, "Senha incorreta para o arquivo PKCS#12."},
        {{"importar", pfx}, "", 2, "a entrada não é um terminal"},
        {{"importar", pfx, "--senha-stdin", "--senha-arquivo", passwordFile()},
         "",
         2,
         "combinação de opções"},
        {{"importar", folder().file("nao-existe.pfx"), "--senha-stdin"}, kPassword, 5, "não existe"},
        {{"importar", passwordFile(), "--senha-arquivo", passwordFile()},
         "",
         5,
         "não é um certificado PKCS#12"},
        // a password file or a certificate file that is a device: refused unread
        {{"importar", pfx, "--senha-arquivo", "/dev/zero"}, "", 5, "'/dev/zero' é um dispositivo"},
        {{"importar", "/dev/zero", "--senha-arquivo", passwordFile()}, "", 5, "'/dev/zero' é um dispositivo"},
        {{"remover", "0"}, "", 5, "Não existe certificado na linha 0 (o repositório tem 0)."},
        {{"remover", "-1"}, "", 2, "fora do intervalo"},
        {{}, "", 2, "informe o que fazer"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = kestrel(c.arguments, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.message << ": " << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }
    // The fixture only names the store folder and does not create it, so a folder that is absent
    // and one that is empty both pass.
    EXPECT_FALSE(fs::exists(store()) && !fs::is_empty(store())) << "nothing was added";
}

TEST_F(CertificadosCli, AsksThePasswordOnTheTerminalWithoutEcho) {
    const std::string pfx = createTestCertificate("a", "11222333000181");
    const TerminalRun run =
        runOnTerminal({"certificados", "importar", pfx}, "Senha do arquivo", std::string(kPassword) + "\n",
                      {{"KESTREL32_CERT_STORE", store().string()}});
    EXPECT_EQ(run.exitCode, 0) << run.screen;
    EXPECT_THAT(run.screen, HasSubstr("Importado na linha 0"));
    EXPECT_THAT(run.screen, Not(HasSubstr(kPassword))) << "the password was echoed";
}

// kestrel diagnosticar --pin-stdin on a terminal: the token's PIN is asked without echo and makes
// one login. Nothing listens on the service's port; the token's steps need no connection.
TEST_F(CertificadosCli, DiagnosticarAsksATokensPinOnTheTerminalWithoutEcho) {
    kestrel::testing::TestAuthority ca("AC TOKEN TESTE");
    kestrel::testing::SoftToken token(folder().path() / "token", {.userPin = "604127"});
    // Nothing is imported into the store folder in this test, so the token's only certificate is
    // row 0, the row asked for below.
    token.addCertifiedKey(ca, "01", "EMPRESA TOKEN LTDA", "11222333000181");
    const TerminalRun run =
        runOnTerminal({"diagnosticar", "--certificado", "0", "--pin-stdin"}, "PIN do token", "604127\n",
                      {{"KESTREL32_CERT_STORE", store().string()},
                       {"KESTREL32_PKCS11_MODULES", kestrel::testing::SoftToken::modulePath()},
                       {"KESTREL32_UI", "headless"},
                       {"KESTREL32_APP_DIR", folder().file("app")},
                       {"KESTREL32_HOST_HOMOLOGACAO", "127.0.0.1:1"}});
    EXPECT_THAT(run.screen, HasSubstr("PIN do token «TOKEN TESTE» (série " + token.serial() + "): "));
    EXPECT_THAT(run.screen, HasSubstr("login feito com o PIN da entrada padrão (uma tentativa)"));
    EXPECT_THAT(run.screen, Not(HasSubstr("604127"))) << "the PIN was echoed";
}

TEST_F(CertificadosCli, ListingWarnsOfAKeyOthersCanRead) {
    kestrel({"importar", createTestCertificate("a", "11222333000181"), "--senha-arquivo", passwordFile()});
    // One import leaves one file in the store, so the first directory entry is the right one. The
    // add option keeps the owner's permissions and only opens the file to the group and to others.
    fs::permissions(fs::directory_iterator(store())->path(), fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::add);
    const ProcessResult listed = kestrel({"listar"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_THAT(listed.out, ::testing::ContainsRegex("\n0 .* No +repositório\n"));
    EXPECT_THAT(listed.err, HasSubstr("linha 0: A chave privada em"));
    EXPECT_THAT(listed.err, HasSubstr("chmod 600"));
}

// Made on a full disk, the test certificate leaves no half-written file that would block the
// next try with "já existe".
TEST_F(CertificadosCli, ATestCertificateThatDoesNotFitLeavesNothingBehind) {
    const kestrel::testing::FullDisk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    const auto target = disk.path() / "teste";
    fs::create_directory(target);
    disk.fill();
    const ProcessResult full = kestrel({"criar-teste", target.string(), "--senha-arquivo", passwordFile()});
    EXPECT_EQ(full.exitCode, 5) << full.err;
    EXPECT_THAT(full.err, HasSubstr("No space left on device"));
    EXPECT_TRUE(fs::is_empty(target));

    // With the space free again, the same command on the same folder has to succeed, which it
    // could not if a leftover file set off the refusal of existing files.
    fs::remove(disk.path() / "filler");
    const ProcessResult made = kestrel({"criar-teste", target.string(), "--senha-arquivo", passwordFile()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
}

TEST_F(CertificadosCli, TheTestCertificateIsAnECnpjLikeClientCertificateOfItsCa) {
    const std::string pfx = createTestCertificate("a", "11222333000181");
    const std::string caFile = folder().file("a") + "/ac-teste.pem";
    const std::string before = readFile(caFile);

    const ProcessResult again =
        kestrel({"criar-teste", folder().file("a"), "--senha-arquivo", passwordFile()});
    EXPECT_EQ(again.exitCode, 5);
    EXPECT_THAT(again.err, HasSubstr("já existe"));
    EXPECT_EQ(readFile(caFile), before) << "an existing file is never replaced";

    kestrel({"importar", pfx, "--senha-arquivo", passwordFile()});
    const std::string stored = readFile(fs::directory_iterator(store())->path());
    const kestrel::pki::Certificate taxpayer = kestrel::pki::Certificate::fromPem(stored);
    const kestrel::pki::Certificate ca = kestrel::pki::Certificate::fromPem(before);
    EXPECT_THAT(taxpayer.subject(), HasSubstr("CN=EMPRESA DE TESTE LTDA:11222333000181"));
    EXPECT_EQ(taxpayer.issuer(), ca.subject());
    // The 0 asks about an end-entity certificate rather than a CA, and a result of 1 means that
    // the purpose is allowed.
    EXPECT_EQ(X509_check_purpose(taxpayer.native(), X509_PURPOSE_SSL_CLIENT, 0), 1)
        << "client authentication";
    // Compares the names and key identifiers of the pair; it does not verify the signature.
    EXPECT_EQ(X509_check_issued(ca.native(), taxpayer.native()), X509_V_OK);
}

// The CNPJ goes where an ICP-Brasil e-CNPJ has it: the alternative name 2.16.76.1.3.3 and the end of
// the common name; either form is taken, with or without its mask, and checked before anything is made.
TEST_F(CertificadosCli, TheTestCnpjMayBeAlphanumericAndIsChecked) {
    // Given in lower case and with its mask. The checks below expect 12ABC34501DE35, so the
    // punctuation is dropped and the letters are raised to capitals before the number is used.
    const std::string pfx = createTestCertificate("alfa", "12.abc.345/01de-35");
    const ProcessResult imported = kestrel({"importar", pfx, "--senha-arquivo", passwordFile()});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_THAT(imported.err, Not(HasSubstr("CNPJ"))) << "no warning of a certificate without CNPJ";
    const auto taxpayer =
        kestrel::pki::Certificate::fromPem(readFile(fs::directory_iterator(store())->path()));
    // The comma at the end pins the end of the common name: nothing may follow the two check
    // digits.
    EXPECT_THAT(taxpayer.subject(), HasSubstr("CN=EMPRESA DE TESTE LTDA:12ABC34501DE35,"));
    // X509_get_ext_d2i returns a newly decoded list that the caller owns. name and value below
    // point into it, so it can be freed only after the last check that reads them.
    auto* names = static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(taxpayer.native(), NID_subject_alt_name, nullptr, nullptr));
    ASSERT_NE(names, nullptr) << "the certificate has a subjectAltName";
    ASSERT_EQ(sk_GENERAL_NAME_num(names), 1);
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, 0);
    ASSERT_EQ(name->type, GEN_OTHERNAME);
    char oid[32];
    OBJ_obj2txt(oid, sizeof oid, name->d.otherName->type_id, 1);
    EXPECT_STREQ(oid, "2.16.76.1.3.3");
    const ASN1_STRING* value = name->d.otherName->value->value.asn1_string;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                          static_cast<std::size_t>(ASN1_STRING_length(value))),
              "12ABC34501DE35");
    GENERAL_NAMES_free(names);

    // The cases are wrong check digits with and without letters, a letter in the place of a check
    // digit, and 13 characters instead of 14. For 112223330001 the weighted sums are 102 and 120;
    // divided by 11 they leave 3 and 10, and 11 minus these gives 8 and 1, so 81 is right and 82
    // is refused.
    const std::pair<std::string, std::string> refused[] = {
        {"12ABC34501DE36",
         "--cnpj: os dígitos verificadores de '12ABC34501DE36' estão errados (para "
         "12ABC34501DE o cálculo dá 35)"},
        {"11222333000182", "o cálculo dá 81"},
        {"12ABC34501DE3X", "--cnpj: '12ABC34501DE3X' não é um CNPJ"},
        {"1122233300018", "não é um CNPJ"},
    };
    for (const auto& [cnpj, message] : refused) {
        const ProcessResult run = kestrel(
            {"criar-teste", folder().file("recusado"), "--cnpj", cnpj, "--senha-arquivo", passwordFile()});
        EXPECT_EQ(run.exitCode, 2) << cnpj;
        EXPECT_THAT(run.err, HasSubstr(message)) << cnpj;
        EXPECT_FALSE(fs::exists(folder().file("recusado"))) << cnpj << ": nothing is made";
    }
}

}  // namespace

// Importing and listing tell what makes a certificate unfit for the service; the import still
// happens (the user may be replacing it soon) and the exit code stays 0.
TEST_F(CertificadosCli, ImportAndListWarnOfCertificatesTheServiceRefuses) {
    kestrel::testing::TestAuthority ca("AC KESTREL TESTE");
    // The dates are offsets from now: valid from 48 hours ago until 24 hours ago, hence expired
    // for a day whenever the test runs.
    kestrel::pki::CertificateRequest expired{.subject = {.commonName = "EMPRESA VENCIDA LTDA:11222333000181"},
                                             .notBefore = -std::chrono::hours(48),
                                             .notAfter = -std::chrono::hours(24),
                                             .usage = kestrel::pki::Usage::Client};
    kestrel::testing::IssuedCertificate issued = ca.issue(expired);
    const std::string pfx = folder().file("vencido.pfx");
    // Sealed with kPassword, the same text that the fixture wrote to the password file, so
    // --senha-arquivo opens it.
    kestrel::pki::writeFile(
        pfx, kestrel::pki::toPkcs12(issued.key, issued.certificate, issued.chain, kPassword), true);

    const ProcessResult imported = kestrel({"importar", pfx, "--senha-arquivo", passwordFile()});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_THAT(imported.err, HasSubstr("kestrel: aviso: o certificado venceu em "));
    const ProcessResult listed = kestrel({"listar"});
    EXPECT_THAT(listed.err, HasSubstr("kestrel: aviso: linha 0: o certificado venceu em "));
    EXPECT_THAT(listed.err, ::testing::Not(HasSubstr("CNPJ"))) << "the name carries the CNPJ";
}
