// The library as a host program sees it: loaded by name, the exports bound by name, real
// HTTPS exchanges with servers on 127.0.0.1.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/https_test_server.h>
#include <kestrel/testing/local_proxy.h>
#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/shared_material.h>
#include <kestrel/testing/temporary_folder.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "kestrel32.h"

using namespace kestrel::testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using TextForm = const char* (*)(const char*, int, int, const char*, unsigned char, unsigned char);
using TextFormIdx = const char* (*)(const char*, int, int, const char*, unsigned char, unsigned char, int);
using FileForm = int (*)(const char*, const char*, int, int, const char*, unsigned char, unsigned char);
using FileFormIdx = int (*)(const char*, const char*, int, int, const char*, unsigned char, unsigned char,
                            int);

// Five services by four forms make twenty names: the bare name takes and returns text, "Path"
// works through files, and "idx" adds a certificate row as last argument. A new service needs its
// four names here for the export test to cover it.
const char* const kExports[] = {
    "fncGNRELoteRecepcao",
    "fncGNRELoteRecepcaoidx",
    "fncGNRELoteRecepcaoPath",
    "fncGNRELoteRecepcaoPathidx",
    "fncGNREResultadoLote",
    "fncGNREResultadoLoteidx",
    "fncGNREResultadoLotePath",
    "fncGNREResultadoLotePathidx",
    "fncGNREConfigUF",
    "fncGNREConfigUFidx",
    "fncGNREConfigUFPath",
    "fncGNREConfigUFPathidx",
    // The guide-query services, added with the same four forms.
    "fncGNRELoteRecepcaoConsulta",
    "fncGNRELoteRecepcaoConsultaidx",
    "fncGNRELoteRecepcaoConsultaPath",
    "fncGNRELoteRecepcaoConsultaPathidx",
    "fncGNREResultadoLoteConsulta",
    "fncGNREResultadoLoteConsultaidx",
    "fncGNREResultadoLoteConsultaPath",
    "fncGNREResultadoLoteConsultaPathidx",
};

// The results are compared byte by byte in the ANSI code page, where \xE3 is the single byte of
// "a" with tilde. A UTF-8 literal here would not match.
constexpr const char* kFailurePrefix = "-1 ERRO: Exception disparada durante transmiss\xE3o. Mensagem: ";

// Tests that call this start with the skip macro, because the shared samples may not be present.
std::string sample(const std::string& name) {
    return readFile(kestrel::testing::sharedGnreFolder() / "samples" / name);
}

// One authority lives for the whole test process. The certificate that SetUp writes to ca.pem and
// those of the fixture's servers come from the same instance, so the library can verify them.
TestAuthority& authority() {
    static TestAuthority instance;
    return instance;
}

// Loaded once and never closed, so library state such as the certificate row carries over from one
// test to the next. RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a
// call, and RTLD_LOCAL keeps the library's names out of the global scope.
void* library() {
    static void* handle = dlopen("libkestrel32.so", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Gives null for a name that is not exported, so check the pointer before calling it. The Function
// type must match the export's real signature, as the cast hides a mismatch.
template <typename Function>
Function bind(const char* name) {
    return reinterpret_cast<Function>(dlsym(library(), name));
}

// Each test gets its own folder, HTTPS server and environment, and steers the library through
// KESTREL32_ variables only. The library takes them up at the call, which lets a test change host,
// proxy or code page between two calls.
class Exports : public TemporaryFolderTest {
protected:
    void SetUp() override {
        ASSERT_NE(library(), nullptr) << dlerror();
        // Settings inherited from the developer's shell would send the requests through a proxy,
        // change the bytes of the results or start a trace.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "KESTREL32_CODEPAGE",
                                 "KESTREL32_LOG"}) {
            environment.unset(name);
        }
        useServer(server);
        environment.set("KESTREL32_CA_FILE", folder().write("ca.pem", authority().certificatePem()));
        // The application folder is where proxy_config.res is looked for, so a test turns the
        // proxy on by writing that file into its own folder.
        environment.set("KESTREL32_APP_DIR", folder().path());
        // Timeouts are in seconds. They keep a broken exchange from stalling the run.
        environment.set("KESTREL32_CONNECT_TIMEOUT", "5");
        environment.set("KESTREL32_RECEIVE_TIMEOUT", "5");
    }

    // Both environments lead to the same server, so iTipo 1 and 2 are interchangeable in these
    // tests. Call it again to move the library to another server.
    void useServer(const HttpsTestServer& target) {
        const std::string host = "127.0.0.1:" + std::to_string(target.port());
        environment.set("KESTREL32_HOST_PRODUCAO", host);
        environment.set("KESTREL32_HOST_HOMOLOGACAO", host);
    }

    // The handler runs after this function has returned, so it captures status, type and body by
    // copy. It serves every request until the next call replaces it.
    void answer(int status, std::string body,
                std::string contentType = "application/soap+xml; charset=utf-8") {
        server.setHandler([=](const RecordedRequest&) { return Reply{status, contentType, body}; });
    }

    std::string url(const char* service) const {
        return server.url(std::string("/gnreWS/services/") + service);
    }

    // Every variable a test sets is put back afterwards, also when an assertion ends it early.
    ScopedEnvironment environment;
    HttpsTestServer server{authority().issueServer()};
    // The pointers are bound while the fixture is constructed, before SetUp checks that the
    // library loaded. Do not call them from a member initializer.
    TextForm loteRecepcao = bind<TextForm>("fncGNRELoteRecepcao");
    TextForm resultadoLote = bind<TextForm>("fncGNREResultadoLote");
    TextForm configUF = bind<TextForm>("fncGNREConfigUF");
    TextFormIdx configUFidx = bind<TextFormIdx>("fncGNREConfigUFidx");
    FileForm loteRecepcaoPath = bind<FileForm>("fncGNRELoteRecepcaoPath");
    FileFormIdx loteRecepcaoPathidx = bind<FileFormIdx>("fncGNRELoteRecepcaoPathidx");
};

}  // namespace

TEST_F(Exports, LibraryExportsTheServiceFunctionsOnly) {
    for (const char* name : kExports) {
        EXPECT_NE(dlsym(library(), name), nullptr) << name;
    }
    // These are mangled C++ names of internals that must stay hidden from the host. Keep the
    // spelling in step with the declarations, since a name that no longer exists gives null as
    // well.
    EXPECT_EQ(dlsym(library(), "_ZN7kestrel10sResultadoE"), nullptr);
    EXPECT_EQ(dlsym(library(), "_ZN7kestrel18fncDefineEnderecosEiiRKNS_9GnreHostsERNS_16ServiceEndpointsE"),
              nullptr);
    EXPECT_EQ(dlsym(library(), "DllRegisterServer"), nullptr);  // Windows build only
}

TEST_F(Exports, TheTraceRecordsEachExchangeWhenAsked) {
    const auto trace = folder().path() / "kestrel32.log";
    // This body is 71 bytes long, the figure expected in the trace below. Change both together.
    answer(200, "<ns1:TConfigUf xmlns:ns1=\"http://www.gnre.pe.gov.br\">ok</ns1:TConfigUf>");
    configUF("<TConsultaConfigUf/>", 29, 2, "1.00", 0, 0);
    EXPECT_FALSE(std::filesystem::exists(trace));  // off unless KESTREL32_LOG is set

    // The library is already loaded and has been called, so this also shows that the variable is
    // not read just once at load.
    environment.set("KESTREL32_LOG", trace);
    configUF("<TConsultaConfigUf/>", 29, 2, "1.00", 0, 0);
    answer(404, "<html/>", "text/html");
    configUF("<TConsultaConfigUf/>", 29, 2, "1.00", 0, 0);
    environment.unset("KESTREL32_LOG");

    const std::string records = readFile(trace);
    // Counts the record headers, moving one character past each find. Three calls were made but
    // the first ran without the variable, so two are expected: the 200 and the 404.
    std::size_t headers = 0;
    for (auto at = records.find("=== kestrel32 "); at != std::string::npos;
         at = records.find("=== kestrel32 ", at + 1)) {
        ++headers;
    }
    EXPECT_EQ(headers, 2u) << records;
    EXPECT_THAT(records, HasSubstr("URL: " + url("GnreConfigUF") + "\n"));
    EXPECT_THAT(records,
                HasSubstr("SOAPAction: \"http://www.gnre.pe.gov.br/webservice/GnreConfigUF/consultar\""));
    EXPECT_THAT(records, HasSubstr("<cUF>29</cUF>"));
    // The check stops at the opening parenthesis because the elapsed time that follows differs
    // from run to run.
    EXPECT_THAT(records, HasSubstr("status HTTP: 200 (após "));
    EXPECT_THAT(records, HasSubstr("resposta (71 bytes):\n<ns1:TConfigUf"));
    EXPECT_THAT(records, HasSubstr("status HTTP: 404 (após "));
    EXPECT_THAT(records, HasSubstr("falha: "));
}

TEST_F(Exports, RefusedParametersAnswerAtOnceWithoutTheNetwork) {
    EXPECT_STREQ(configUF("<a/>", 99, 3, "1.00", 0, 0),
                 "-3 ERRO: Valor do par\xE2metro iTipo desconhecido pela kestrel32.dll");
    EXPECT_STREQ(resultadoLote("<a/>", 18, 2, "1.00", 0, 0),
                 "-4 ERRO: Valor do par\xE2metro iUF desconhecido pela kestrel32.dll");
    // The iTipo refusal comes before the null message and version are of any consequence, so a
    // call with nothing but bad arguments still gets a text.
    EXPECT_STREQ(configUFidx(nullptr, 0, 0, nullptr, 1, 1, -1),
                 "-3 ERRO: Valor do par\xE2metro iTipo desconhecido pela kestrel32.dll");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Exports, TextFormPostsTheEnvelopeAndReturnsThePayload) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    answer(200, sample("real_resp_soap12_GnreLoteRecepcao_TRetLote_GNRE_100_guiaErro_2013_helderklemp.xml"));
    // Copied into a string at once, because the pointer leads to the thread's result text, which
    // the next call replaces.
    std::string result = loteRecepcao("<TLote_GNRE>\n<guias/>\n</TLote_GNRE>", 35, 1, "2.00", 0, 0);
    EXPECT_THAT(result, StartsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><ns1:TRetLote_GNRE xmlns="));
    EXPECT_THAT(result, HasSubstr("<ns1:numero>1308012869</ns1:numero>"));
    // The closing tag is 20 characters long, so nothing, not even a line end, may follow the
    // payload in the text form.
    EXPECT_EQ(result.substr(result.size() - 20), "</ns1:TRetLote_GNRE>");

    auto requests = server.requests();
    // ASSERT rather than EXPECT, as the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/gnreWS/services/GnreLoteRecepcao");
    EXPECT_EQ(requests[0].header("SOAPAction"),
              "\"http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao/processar\"");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/soap+xml; charset=utf-8");
    EXPECT_THAT(
        requests[0].body,
        HasSubstr(
            "<soap12:Header><gnreCabecMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao\">"
            "<cUF>35</cUF><versaoDados>2.00</versaoDados></gnreCabecMsg></soap12:Header>"));
    // Bare LF becomes CR LF inside the message, but its last line gets no line end here. The file
    // form does end it, as its own test shows.
    EXPECT_THAT(requests[0].body, HasSubstr("<TLote_GNRE>\r\n<guias/>\r\n</TLote_GNRE></gnreDadosMsg>"));
    EXPECT_THAT(requests[0].body, ::testing::EndsWith("</soap12:Envelope>\r\n"));
}

TEST_F(Exports, GuideQueryServicesFollowTheConventionsOfTheOthers) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    struct Case {
        const char* service;
        const char* action;
        const char* marker;
        const char* answerSample;
    };
    const Case cases[] = {
        {"GnreLoteRecepcaoConsulta", "processar", "ns1:TRetLote_GNRE",
         "real_resp_soap12_GnreLoteRecepcao_TRetLote_GNRE_100_guiaErro_2013_helderklemp.xml"},
        {"GnreResultadoLoteConsulta", "consultar", "ns1:TResultLote_GNRE",
         "real_resp_soap12_GnreResultadoLote_TResultLote_GNRE_303_versaoDados_2022_nfephp-pr60.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        // Skipping four characters drops "Gnre": "GnreLoteRecepcaoConsulta" gives
        // "fncGNRELoteRecepcaoConsulta", to which the suffixes of the other forms are added.
        const std::string name = std::string("fncGNRE") + (c.service + 4);
        auto text = bind<TextForm>(name.c_str());
        auto textIdx = bind<TextFormIdx>((name + "idx").c_str());
        auto file = bind<FileForm>((name + "Path").c_str());
        auto fileIdx = bind<FileFormIdx>((name + "Pathidx").c_str());
        ASSERT_TRUE(text && textIdx && file && fileIdx);
        answer(200, sample(c.answerSample));
        // The server keeps its requests across the loop, so the check below counts from here
        // rather than from zero.
        const auto before = server.requests().size();

        const std::string result = text("<TLote_ConsultaGNRE/>", 26, 2, "2.00", 0, 0);
        EXPECT_THAT(result,
                    StartsWith(std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><") + c.marker));
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().path, std::string("/gnreWS/services/") + c.service);
        EXPECT_EQ(requests.back().header("SOAPAction"),
                  std::string("\"http://www.gnre.pe.gov.br/webservice/") + c.service + "/" + c.action + "\"");
        EXPECT_THAT(requests.back().body,
                    HasSubstr(std::string("<gnreCabecMsg xmlns=\"http://www.gnre.pe.gov.br/"
                                          "webservice/") +
                              c.service + "\"><cUF>26</cUF><versaoDados>2.00</versaoDados>"));
        // Row -1 stands for no chosen certificate, so the index form must answer just like the
        // plain one. The comparison needs the copy in result, since this call overwrites the text
        // it came from.
        EXPECT_EQ(std::string(textIdx("<a/>", 26, 2, "2.00", 0, 0, -1)), result);

        const auto input = folder().write("consulta.xml", "<TLote_ConsultaGNRE/>").string();
        const auto output = folder().file("retorno.xml");
        EXPECT_EQ(file(input.c_str(), output.c_str(), 26, 2, "2.00", 0, 0), 0);
        EXPECT_THAT(
            readFile(output),
            StartsWith(std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><") + c.marker));
        // The refusal still replaces the good answer written just above: -2 tells that the file
        // holds an error text, whose own -3 is the refusal's code.
        EXPECT_EQ(fileIdx(input.c_str(), output.c_str(), 26, 3, "2.00", 0, 0, -1), -2);  // iTipo refused
        EXPECT_EQ(readFile(output),
                  "-3 ERRO: Valor do par\xE2metro iTipo desconhecido pela kestrel32.dll\r\n");
    }
}

TEST_F(Exports, WholeResponseWhenAskedOrWithoutTheMarker) {
    // Holds both raw UTF-8 bytes and a character reference, so that a conversion of either would
    // show when the answer is returned whole.
    std::string answerText = "<env>S\xC3\xA3o &atilde; <ns1:TConfigUf>x</ns1:TConfigUf></env>";
    answer(200, answerText);
    EXPECT_EQ(std::string(configUF("<a/>", 35, 2, "1.00", 2, 0)), answerText);  // any non-zero byte is true
    // The other service's marker is absent from this answer.
    EXPECT_EQ(std::string(resultadoLote("<a/>", 35, 2, "1.00", 0, 0)), answerText);
    // With the marker present and the whole response not asked for, only the marked element is
    // returned, behind a declaration. The text around it is dropped.
    EXPECT_EQ(std::string(configUF("<a/>", 35, 2, "1.00", 0, 0)),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><ns1:TConfigUf>x</ns1:TConfigUf>");
}

TEST_F(Exports, HttpOutcomesBecomeTheResultTexts) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    std::string fault = sample("real_resp_soap12_fault_axis_userException_2013_helderklemp.xml");
    answer(500, fault);
    // A SOAP fault sent with status 500 is returned as the service's own answer, without the
    // failure prefix, unlike the 404 below.
    EXPECT_EQ(std::string(configUF("<a/>", 35, 1, "1.00", 0, 0)), fault);

    answer(404, "<html/>", "text/html");
    EXPECT_EQ(std::string(configUF("<a/>", 35, 1, "1.00", 0, 0)),
              kFailurePrefix + std::string("Not Found (404) - '") + url("GnreConfigUF") + "'");

    // Status 200 is not enough: the content type is checked too. The expected text names
    // "text/xml" although requests go out as application/soap+xml.
    answer(200, "<html/>", "text/html");
    EXPECT_EQ(
        std::string(configUF("<a/>", 35, 1, "1.00", 0, 0)),
        kFailurePrefix + std::string("Received content of invalid Content-Type setting: text/html - SOAP "
                                     "expects \"text/xml\""));

    // Only the production host moves to a port where nothing listens. The call must therefore use
    // iTipo 1, as 2 would still reach the running server.
    environment.set("KESTREL32_HOST_PRODUCAO", "127.0.0.1:" + std::to_string(unusedLoopbackPort()));
    std::string refused = configUF("<a/>", 35, 1, "1.00", 0, 0);
    EXPECT_THAT(refused,
                StartsWith(kFailurePrefix + std::string("N\xE3o foi poss\xEDvel estabelecer conex\xE3o")));
    // The message shows the action without the quotes it has in the request header.
    EXPECT_THAT(refused,
                HasSubstr(" - SOAPAction:http://www.gnre.pe.gov.br/webservice/GnreConfigUF/consultar"));
}

TEST_F(Exports, ServerCertificateChecksFollowTheOption) {
    // Valid from 48 to 24 hours ago and issued by the accepted authority, so the date is the only
    // thing wrong with it.
    HttpsTestServer expired(authority().issueServer({.notBefore = -48h, .notAfter = -24h}));
    useServer(expired);
    EXPECT_THAT(
        configUF("<a/>", 35, 1, "1.00", 1, 0),
        StartsWith(kFailurePrefix + std::string("A data do certificado do servidor \xE9 inv\xE1lida")));
    // The last argument excuses the date error, and the fifth asks for the whole response, so an
    // empty body gives an empty text instead of a failure.
    EXPECT_EQ(std::string(configUF("<a/>", 35, 1, "1.00", 1, 1)), "");  // accepted: the (empty) body

    TestAuthority stranger("Unknown CA");
    HttpsTestServer unknown(stranger.issueServer());
    useServer(unknown);
    // The option is on here too and must not help: it excuses an expired certificate, not an
    // issuer absent from ca.pem.
    EXPECT_THAT(configUF("<a/>", 35, 1, "1.00", 1, 1),
                StartsWith(kFailurePrefix + std::string("A autoridade de certifica\xE7\xE3o do servidor")));
}

TEST_F(Exports, SilentServerDoesNotHangTheHost) {
    // One second is well short of the 2.5 second delay. With the 5 seconds from SetUp the answer
    // "late" would arrive in time.
    environment.set("KESTREL32_RECEIVE_TIMEOUT", "1");
    server.setHandler([](const RecordedRequest&) { return Reply{.body = "late", .delay = 2500ms}; });
    EXPECT_THAT(configUF("<a/>", 35, 1, "1.00", 0, 0),
                StartsWith(kFailurePrefix + std::string("A opera\xE7\xE3o excedeu o tempo limite")));
}

TEST_F(Exports, ProxyConfigBesideTheHostProgramIsUsed) {
    if (!LocalProxy::available()) {
        GTEST_SKIP() << "tinyproxy is not installed (scripts/bootstrap.sh installs it)";
    }
    LocalProxy proxy("cliente", "Segredo42");
    answer(200, "<ok/>");
    // Three lines are needed, in this order: address, user, password.
    folder().write("proxy_config.res", proxy.address() + "\r\ncliente\r\nSegredo42\r\n");
    EXPECT_STREQ(configUF("<a/>", 35, 1, "1.00", 0, 0), "<ok/>");
    // The answer alone would be the same over a direct connection, so the proxy's log is what
    // proves the route.
    EXPECT_THAT(proxy.log(), HasSubstr("CONNECT 127.0.0.1:" + std::to_string(server.port())));

    folder().write("proxy_config.res", proxy.address() + "\r\ncliente\r\nOutraSenha9\r\n");
    std::string refused = configUF("<a/>", 35, 1, "1.00", 0, 0);
    EXPECT_THAT(refused, StartsWith(kFailurePrefix));
    // The failure text goes back to the host and may end up in its files, so the password must not
    // appear in it.
    EXPECT_THAT(refused, ::testing::Not(HasSubstr("OutraSenha9")));

    folder().write("proxy_config.res", proxy.address() + "\r\ncliente\r\n");  // two lines: not used
    EXPECT_STREQ(configUF("<a/>", 35, 1, "1.00", 0, 0), "<ok/>");
    // The first call came through the proxy and the last one directly. The call with the wrong
    // password never reached the server.
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(Exports, FileFormsWriteTheOutcomeWithTheirCodes) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    answer(200, sample("real_resp_soap12_GnreLoteRecepcao_TRetLote_GNRE_100_accents_charrefs_2019.xml"));
    std::string input = folder().write("lote.xml", "\xEF\xBB\xBF<TLote_GNRE>\n</TLote_GNRE>").string();
    std::string output = folder().file("recibo.xml");

    ASSERT_EQ(loteRecepcaoPath(input.c_str(), output.c_str(), 35, 1, "2.00", 0, 0), 0);
    std::string written = readFile(output);
    EXPECT_THAT(written,
                StartsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><ns1:TRetLote_GNRE "));
    EXPECT_THAT(written, ::testing::EndsWith("</ns1:TRetLote_GNRE>\r\n"));
    // The file's last line had no line end, yet CR LF stands before the closing tag: the file form
    // ends every line of the message.
    EXPECT_THAT(server.requests().at(0).body,
                HasSubstr("GnreLoteRecepcao\"><TLote_GNRE>\r\n</TLote_GNRE>\r\n</gnreDadosMsg>"))
        << "the byte-order mark stays out of the envelope";
    EXPECT_EQ(loteRecepcaoPathidx(input.c_str(), output.c_str(), 35, 1, "2.00", 0, 0, -1), 0);
    EXPECT_EQ(readFile(output), written);

    // An answer in the service's UTF-8, asked whole: written as received, not converted twice.
    answer(200, "<r>S\xC3\xA3o</r>");
    ASSERT_EQ(loteRecepcaoPath(input.c_str(), output.c_str(), 35, 1, "2.00", 1, 0), 0);
    EXPECT_EQ(readFile(output), "\xEF\xBB\xBF<r>S\xC3\xA3o</r>\r\n");

    answer(404, "", "text/html");
    EXPECT_EQ(loteRecepcaoPath(input.c_str(), output.c_str(), 35, 1, "2.00", 0, 0), -2);
    // An error text is written without a byte-order mark and stays in the ANSI code page, with
    // only the final CR LF added.
    EXPECT_EQ(readFile(output),
              kFailurePrefix + std::string("Not Found (404) - '") + url("GnreLoteRecepcao") + "'\r\n");
    EXPECT_EQ(loteRecepcaoPathidx(input.c_str(), output.c_str(), 35, 1, "2.00", 0, 0, -1), -2);

    std::string missing = folder().file("nao-existe.xml");
    EXPECT_EQ(loteRecepcaoPath(missing.c_str(), output.c_str(), 35, 1, "2.00", 0, 0), -1);
    // The file still held the 404 text from the calls above, so its absence shows that an older
    // outcome is deleted when the input is missing.
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(loteRecepcaoPathidx(missing.c_str(), output.c_str(), 35, 1, "2.00", 0, 0, -1), -1);

    // The folder in this path does not exist. That comes to light only when the outcome is
    // written, after the exchange has taken place.
    std::string unwritable = folder().file("sem-pasta/recibo.xml");
    EXPECT_EQ(loteRecepcaoPath(input.c_str(), unwritable.c_str(), 35, 1, "2.00", 0, 0), -3);

    EXPECT_EQ(loteRecepcaoPath(input.c_str(), output.c_str(), 35, 7, "2.00", 0, 0), -2);
    EXPECT_EQ(readFile(output), "-3 ERRO: Valor do par\xE2metro iTipo desconhecido pela kestrel32.dll\r\n");

    // An unknown code page fails the exchange like the text form does: its text is in the file.
    environment.set("KESTREL32_CODEPAGE", "NAO-EXISTE-1");
    EXPECT_EQ(loteRecepcaoPath(input.c_str(), output.c_str(), 35, 1, "2.00", 0, 0), -2);
    // The literal is split after \xF3 because a hex escape takes in every hex digit that follows,
    // and the "d" of "digo" is one.
    EXPECT_THAT(readFile(output),
                StartsWith(kFailurePrefix + std::string("c\xF3"
                                                        "digo de p\xE1gina desconhecido: ")));
    // One that would cut every text at its first NUL is refused the same way, before anything is sent.
    const auto sent = server.requests().size();
    environment.set("KESTREL32_CODEPAGE", "UTF-16");
    EXPECT_THAT(
        std::string(loteRecepcao("<TLote_GNRE/>", 35, 1, "2.00", 0, 0)),
        StartsWith(kFailurePrefix + std::string("c\xF3"
                                                "digo de p\xE1gina incompat\xEDvel com ASCII: UTF-16")));
    // Compares with the count taken before the call, since earlier calls in this test did reach
    // the server.
    EXPECT_EQ(server.requests().size(), sent);
}
