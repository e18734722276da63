// A host program as integrators write them: kestrel32.dll loaded with LoadLibrary, the exports
// bound with GetProcAddress, real calls to gnre-sim (running beside wine, called by its address
// 127.0.0.1) with a client certificate taken from the user's "MY" store. run_host_test.sh starts
// the simulator and passes its address and files in the environment.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kestrel32.h"
#include "personal_store_import.h"

namespace kestrel {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using TextForm = const char*(KESTREL_CALL*)(const char*, int, int, const char*, unsigned char, unsigned char);
using TextIndexForm = const char*(KESTREL_CALL*)(const char*, int, int, const char*, unsigned char,
                                                 unsigned char, int);
using FileForm = int(KESTREL_CALL*)(const char*, const char*, int, int, const char*, unsigned char,
                                    unsigned char);
using FileIndexForm = int(KESTREL_CALL*)(const char*, const char*, int, int, const char*, unsigned char,
                                         unsigned char, int);

// The state goes in the first integer argument (iUF) and the environment in the second (iTipo);
// both are plain ints, so swapping them would still compile.
constexpr int kBahia = 29;
constexpr int kHomologacao = 2;
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
// The UTF-8 byte order mark is expected only at the start of answers written to files; answers
// returned as text begin directly with the declaration.
constexpr const char* kBom = "\xEF\xBB\xBF";
const std::string kConfigQuery =
    "<TConsultaConfigUf "
    "xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>BA</uf></TConsultaConfigUf>";

// An unset variable reads as an empty string, because building a std::string from the null that
// getenv returns would be undefined.
std::string setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The ANSI bytes of a file name, as a host passes it.
std::string ansiName(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    // The first call has no buffer and only returns the byte count. Passing the explicit length
    // instead of -1 keeps the terminator out of that count, so the string ends at the name's last
    // byte: in Windows-1252 the 15 characters of recibo-ação.xml give 15 bytes.
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string name(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), name.data(), length, nullptr,
                        nullptr);
    return name;
}

// The library handle and the certificate row are static: the import and the load happen once for
// the suite, and state the library keeps between calls carries over from one test to the next.
class HostTest : public testing::TemporaryFolderTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(setting("KESTREL_TEST_PFX").empty()) << "run through run_host_test.sh";
        row =
            test::importIntoPersonalStore(setting("KESTREL_TEST_PFX"), setting("KESTREL_TEST_PFX_PASSWORD"));
        library = LoadLibraryW(L"kestrel32.dll");
        ASSERT_NE(library, nullptr) << GetLastError();
    }
    static void TearDownTestSuite() { FreeLibrary(library); }

    // The cast is unchecked: the pointer alias given as Function has to match the signature of the
    // export called name, or the call passes its arguments wrongly.
    template <typename Function>
    static Function bound(const char* name) {
        auto function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
        // An EXPECT is used because the ASSERT macros return without a value and so cannot stand
        // in a function that returns one.
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    // DefCertificado.res and proxy_config.res are looked for in this test's own folder.
    void SetUp() override { ::_putenv_s("KESTREL32_APP_DIR", ansiName(folder().path()).c_str()); }

    std::string file(const std::string& name, const std::string& bytes) const {
        return ansiName(folder().write(name, bytes));
    }

    static inline HMODULE library = nullptr;
    // -1 is also what the tests pass to mean that no index is given; the import replaces it with
    // the row of the test certificate.
    static inline int row = -1;
};

// The refusals come first, before any handshake of this process has succeeded: a TLS session
// that the system caches could otherwise stand in for the checks they are about.
TEST_F(HostTest, AServerOfAnUnknownAuthorityIsRefused) {
    // The value is copied before the variable is cleared, then put back straight after the call,
    // since the later tests need this authority to reach the service.
    const std::string caFile = setting("KESTREL32_CA_FILE");
    ::_putenv_s("KESTREL32_CA_FILE", "");
    std::string result = bound<TextIndexForm>("fncGNREConfigUFidx")(kConfigQuery.c_str(), kBahia,
                                                                    kHomologacao, "1.00", 0, 1, row);
    ::_putenv_s("KESTREL32_CA_FILE", caFile.c_str());
    // E3 is ã in Windows-1252: error texts come back in the ANSI code page, not in UTF-8.
    EXPECT_THAT(result, StartsWith("-1 ERRO: Exception disparada durante transmiss\xE3o. Mensagem: "));
    EXPECT_THAT(result, HasSubstr(" - URL:https://127.0.0.1:"));
}

// The preceding test passed a real row in this same process, so this one also shows that -1 does
// not fall back on the index of an earlier call.
TEST_F(HostTest, WithoutACertificateTheServiceRefusesTheConnection) {
    // No index, no DefCertificado.res, no screen: nothing is chosen and the request goes out bare.
    std::string result = bound<TextIndexForm>("fncGNREConfigUFidx")(kConfigQuery.c_str(), kBahia,
                                                                    kHomologacao, "1.00", 0, 0, -1);
    EXPECT_THAT(result, StartsWith("-1 ERRO: Exception disparada durante transmiss\xE3o. Mensagem: "));
    EXPECT_THAT(result, HasSubstr(" - URL:https://127.0.0.1:"));
    EXPECT_THAT(result,
                HasSubstr(" - SOAPAction:http://www.gnre.pe.gov.br/webservice/GnreConfigUF/consultar"));
}

TEST_F(HostTest, ATextCallWithTheCertificateIndexReachesTheService) {
    auto configUFidx = bound<TextIndexForm>("fncGNREConfigUFidx");
    std::string result = configUFidx(kConfigQuery.c_str(), kBahia, kHomologacao, "1.00", 0, 0, row);
    EXPECT_THAT(result, StartsWith(std::string(kDeclaration) + "<ns1:TConfigUf"));
    // Nothing may follow the closing tag here, whereas the file forms end their output with a line
    // break.
    EXPECT_THAT(result, EndsWith("</ns1:TConfigUf>"));

    // The index stays in force for the plain forms.
    std::string again =
        bound<TextForm>("fncGNREConfigUF")(kConfigQuery.c_str(), kBahia, kHomologacao, "1.00", 0, 0);
    // The first result was copied into a std::string, which matters because the text a thread was
    // handed is only kept until that thread calls again.
    EXPECT_EQ(again, result);
    // The fifth argument is now 1, which asks for the SOAP envelope as well; with 0 the calls
    // above gave only the element inside it.
    std::string whole =
        bound<TextForm>("fncGNREConfigUF")(kConfigQuery.c_str(), kBahia, kHomologacao, "1.00", 1, 0);
    // The whole answer as the service sent it, laid out with its own line breaks.
    EXPECT_THAT(whole, StartsWith(kDeclaration));
    EXPECT_THAT(whole, HasSubstr("<soapenv:Envelope "));
    EXPECT_THAT(whole, HasSubstr("</soapenv:Envelope>"));
}

TEST_F(HostTest, ABatchTravelsByFilesFromReceiptToResult) {
    const std::string batch = setting("KESTREL_TEST_BATCH");
    const std::string receipt =
        ansiName(folder().path() / L"recibo-a\u00e7\u00e3o.xml");  // an ANSI file name
    // Asserted rather than expected, because the rest of the test reads the receipt this call
    // writes.
    ASSERT_EQ(bound<FileIndexForm>("fncGNRELoteRecepcaoPathidx")(batch.c_str(), receipt.c_str(), kBahia,
                                                                 kHomologacao, "2.00", 0, 0, row),
              0);
    // Reading through the wide name shows that the library turned the ANSI bytes it was given into
    // the intended file name.
    std::string written = testing::readFile(folder().path() / L"recibo-a\u00e7\u00e3o.xml");
    EXPECT_THAT(written, StartsWith(std::string(kBom) + kDeclaration + "<ns1:TRetLote_GNRE"));
    EXPECT_THAT(written, EndsWith("</ns1:TRetLote_GNRE>\r\n"));
    const std::size_t start = written.find("numero>");  // the receipt number, whatever its prefix
    // Without this stop, npos + 7 would wrap round to 6 and the number would silently be cut from
    // the start of the file.
    ASSERT_NE(start, std::string::npos) << written;
    // Skips the 7 characters of "numero>" and takes the ten after them: "<ns1:numero>1234567890<"
    // gives 1234567890.
    const std::string number = written.substr(start + 7, 10);

    const std::string query = file("consulta.xml",
                                   "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2"
                                   "</ambiente><numeroRecibo>" +
                                       number + "</numeroRecibo></TConsLote_GNRE>\n");
    const std::string result = ansiName(folder().path() / "resultado.xml");
    // This plain form passes no row; it presents the one that the index call above left in force.
    ASSERT_EQ(bound<FileForm>("fncGNREResultadoLotePath")(query.c_str(), result.c_str(), kBahia, kHomologacao,
                                                          "2.00", 0, 0),
              0);
    EXPECT_THAT(testing::readFile(folder().path() / "resultado.xml"),
                StartsWith(std::string(kBom) + kDeclaration + "<ns1:TResultLote_GNRE"));
}

TEST_F(HostTest, RefusedParametersComeBackAsTheirTextsInWindows1252) {
    auto configUF = bound<TextForm>("fncGNREConfigUF");
    // State 99 and environment 3 are both unknown, yet the answer names iTipo: the environment is
    // checked before the state.
    EXPECT_STREQ(configUF(kConfigQuery.c_str(), 99, 3, "1.00", 0, 0),
                 "-3 ERRO: Valor do par\xE2metro iTipo desconhecido pela kestrel32.dll");
    EXPECT_STREQ(configUF(kConfigQuery.c_str(), 18, kHomologacao, "1.00", 0, 0),
                 "-4 ERRO: Valor do par\xE2metro iUF desconhecido pela kestrel32.dll");

    const std::string input = file("consulta.xml", kConfigQuery);
    // The old content lets the checks tell a replaced output file from one that was left alone or
    // appended to.
    const std::string output = file("saida.xml", "antiga");
    // The returned code and the number in the text differ: the call returns -2 while the file it
    // writes says -3.
    EXPECT_EQ(bound<FileForm>("fncGNREConfigUFPath")(input.c_str(), output.c_str(), kBahia, 3, "1.00", 0, 0),
              -2);
    EXPECT_EQ(testing::readFile(folder().path() / "saida.xml"),
              "-3 ERRO: Valor do par\xE2metro iTipo desconhecido pela kestrel32.dll\r\n");
    const std::string missing = ansiName(folder().path() / "nao-existe.xml");
    EXPECT_EQ(
        bound<FileForm>("fncGNREConfigUFPath")(missing.c_str(), output.c_str(), kBahia, 2, "1.00", 0, 0), -1);
    EXPECT_FALSE(std::filesystem::exists(folder().path() / "saida.xml")) << "the old output file is deleted";
}

TEST_F(HostTest, DefCertificadoResChoosesTheRowWhenNoIndexIsGiven) {
    // Makes the same call as the test without a certificate, so this file alone turns the refusal
    // into an answer. The line ending after the number must not disturb its reading.
    folder().write("DefCertificado.res", std::to_string(row) + "\r\n");
    std::string result = bound<TextIndexForm>("fncGNREConfigUFidx")(kConfigQuery.c_str(), kBahia,
                                                                    kHomologacao, "1.00", 0, 0, -1);
    EXPECT_THAT(result, StartsWith(std::string(kDeclaration) + "<ns1:TConfigUf"));
}

TEST_F(HostTest, DefCertificadoResIsReadBesideTheHostProgramNotElsewhere) {
    ::_putenv_s("KESTREL32_APP_DIR", "");
    // With the folder setting cleared, the library has to look beside the running executable, so
    // the file is placed there. The setting is not put back here because SetUp writes it again
    // before each test.
    wchar_t executable[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, executable, MAX_PATH);
    const std::filesystem::path beside =
        std::filesystem::path(executable).parent_path() / "DefCertificado.res";
    // The stream is a temporary that closes at the end of this statement, so the row is on disk
    // before the library looks for it.
    std::ofstream(beside, std::ios::binary) << row << "\r\n";
    std::string result = bound<TextIndexForm>("fncGNREConfigUFidx")(kConfigQuery.c_str(), kBahia,
                                                                    kHomologacao, "1.00", 0, 0, -1);
    std::filesystem::remove(beside);
    EXPECT_THAT(result, StartsWith(std::string(kDeclaration) + "<ns1:TConfigUf"));
}

}  // namespace
}  // namespace kestrel
