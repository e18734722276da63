#include "xml/soap_request.h"

#include <gtest/gtest.h>
#include <kestrel/testing/shared_material.h>

#include <cctype>

#include "test_support.h"

namespace gnre_sim {
namespace {

using testing::exampleBatch;
using testing::libraryEnvelope;

constexpr const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

// Declares the soap12 prefix that batchHeader and batchBody use, so their text is well formed only
// inside this envelope. An empty header argument leaves the Header element out altogether.
std::string envelopeWith(std::string_view header, std::string_view body) {
    return std::string("<soap12:Envelope xmlns:soap12=\"") + kSoap12 + "\">" + std::string(header) +
           std::string(body) + "</soap12:Envelope>";
}

// The namespace is a parameter because the header is recognised by it; a test can pass that of
// another service or of the WSDL operation.
std::string batchHeader(std::string_view ns = "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao") {
    return "<soap12:Header><gnreCabecMsg xmlns=\"" + std::string(ns) +
           "\"><versaoDados>2.00</versaoDados></gnreCabecMsg></soap12:Header>";
}

// The content is inserted as it is, without escaping, which lets the cases below place broken
// bytes, entities or two messages in the body.
std::string batchBody(std::string_view content,
                      std::string_view ns = "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao") {
    return "<soap12:Body><gnreDadosMsg xmlns=\"" + std::string(ns) + "\">" + std::string(content) +
           "</gnreDadosMsg></soap12:Body>";
}

// Carries its own default namespace. Without it the element would inherit the namespace of the
// surrounding gnreDadosMsg and no longer be a GNRE message.
const std::string kLote =
    "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><guias/></TLote_GNRE>";

TEST(SoapRequest, AcceptsTheEnvelopeAsTheLibraryPostsIt) {
    const auto reading =
        readSoapRequest(Service::LoteRecepcao, libraryEnvelope(Service::LoteRecepcao, exampleBatch()));

    // The reason is read only when the assertion fails, because the streamed part is not evaluated
    // otherwise. On an accepted request that std::get would throw.
    ASSERT_TRUE(std::holds_alternative<SoapRequest>(reading)) << std::get<RequestRefusal>(reading).reason;
    const auto& request = std::get<SoapRequest>(reading);
    EXPECT_EQ(request.versaoDados, "2.00");
    EXPECT_EQ(request.cUF, "35");
    EXPECT_EQ(localNameOf(request.message), "TLote_GNRE");
}

// A message file embedded as it is saved, declaration and all: the portal's parser
// refuses the declaration (or the mark before it) in the middle of the envelope.
TEST(SoapRequest, RefusesAMessageFileEmbeddedWithItsDeclaration) {
    const auto file = testing::readFile(testing::examplesDir() / "lote-exemplo.xml");
    // The second row puts a UTF-8 byte order mark before the same file. The parser meets the mark
    // ahead of the declaration, so the reason differs.
    for (const auto& [embedded, reasonPart] :
         {std::pair<std::string, std::string>{file, "target matching \"[xX][mM][lL]\" is not allowed."},
          {"\xEF\xBB\xBF" + file, "A byte order mark is only allowed at the start"}}) {
        // An envelope that cannot be parsed gives no version of its own, so the refusal must take
        // over the announced one. The same text is read under both versions to show this.
        for (const auto announced : {SoapVersion::Soap12, SoapVersion::Soap11}) {
            const auto reading = readSoapRequest(Service::LoteRecepcao,
                                                 libraryEnvelope(Service::LoteRecepcao, embedded), announced);

            ASSERT_TRUE(std::holds_alternative<RequestRefusal>(reading)) << reasonPart;
            const auto& refusal = std::get<RequestRefusal>(reading);
            EXPECT_EQ(refusal.code, FaultCode::Unreadable);
            EXPECT_EQ(refusal.version, announced);
            // Only the line is fixed; the column depends on the length of the envelope before the
            // message. The colon and number that follow are left open on purpose.
            EXPECT_TRUE(
                refusal.reason.starts_with("org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: "))
                << refusal.reason;
            EXPECT_NE(refusal.reason.find(reasonPart), std::string::npos) << refusal.reason;
        }
    }
}

TEST(SoapRequest, AcceptsServiceElementsWrittenWithAPrefix) {
    // The sample lives in a shared folder that may be absent, in which case the test is skipped
    // instead of failing.
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto sample =
        testing::readFile(testing::sharedGnreDir() / "samples" /
                          "peer_req_soap12_GnreConfigUF_TConsultaConfigUf_prefixed_gnr_nfephp.xml");
    const auto reading = readSoapRequest(Service::ConfigUF, sample);

    ASSERT_TRUE(std::holds_alternative<SoapRequest>(reading)) << std::get<RequestRefusal>(reading).reason;
    EXPECT_EQ(std::get<SoapRequest>(reading).versaoDados, "1.00");
}

// One refused request. The defect also becomes the name of the test, so it must stay unique once
// its punctuation has turned into underscores.
struct BrokenRequest {
    const char* defect;
    std::string body;
    FaultCode code;
    const char* reasonPart;
};

class BrokenRequests : public ::testing::TestWithParam<BrokenRequest> {};

TEST_P(BrokenRequests, AreRefusedWithAReason) {
    // Every case is sent to the same service, so a body meant for another one counts as a defect.
    const auto reading = readSoapRequest(Service::LoteRecepcao, GetParam().body);

    ASSERT_TRUE(std::holds_alternative<RequestRefusal>(reading)) << GetParam().defect;
    const auto& refusal = std::get<RequestRefusal>(reading);
    EXPECT_EQ(refusal.code, GetParam().code) << GetParam().defect;
    EXPECT_NE(refusal.reason.find(GetParam().reasonPart), std::string::npos)
        << GetParam().defect << ": " << refusal.reason;
}

// Serves as the wrong namespace, for the body in the refused cases and for the header in the
// accepted ones.
const std::string kConfigNs = "http://www.gnre.pe.gov.br/webservice/GnreConfigUF";

// Unreadable means the parser gave up, VersionMismatch that the root is no SOAP envelope, and
// Sender that the envelope is sound but its content is not. The cut after 120 characters falls
// inside the namespace of gnreCabecMsg. Byte E3 opens a three-byte UTF-8 sequence, and the letter
// o cannot continue it, hence "byte 2 of 3-byte". The SOAP 1.1 case does hold a Body, but in the
// 1.2 namespace, so it does not count. The TLote_GNRE without xmlns inherits the service namespace
// and is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRequests,
    ::testing::Values(
        BrokenRequest{"not XML", "lote=1&uf=BA", FaultCode::Unreadable, "SAXParseException; lineNumber: 1"},
        BrokenRequest{"cut short", envelopeWith(batchHeader(), batchBody(kLote)).substr(0, 120),
                      FaultCode::Unreadable, "org.xml.sax.SAXParseException"},
        BrokenRequest{
            "Windows-1252 byte under a UTF-8 declaration",
            envelopeWith(batchHeader(), batchBody("<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" "
                                                  "versao=\"2.00\"><guias>S\xE3o</guias></TLote_GNRE>")),
            FaultCode::Unreadable, "Invalid byte 2 of 3-byte UTF-8 sequence."},
        BrokenRequest{
            "external entity",
            "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                envelopeWith(batchHeader(), batchBody("<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" "
                                                      "versao=\"2.00\"><guias>&x;</guias></TLote_GNRE>")),
            FaultCode::Unreadable, "DOCTYPE is disallowed"},
        BrokenRequest{"envelope of no SOAP version",
                      "<s:Envelope xmlns:s=\"urn:outro\"><s:Body/></s:Envelope>", FaultCode::VersionMismatch,
                      "nor a SOAP 1.1 Envelope"},
        BrokenRequest{"not an envelope", kLote, FaultCode::VersionMismatch, "Version Mismatch"},
        BrokenRequest{"no body", envelopeWith(batchHeader(), ""), FaultCode::Sender, "No Body element"},
        BrokenRequest{"SOAP 1.1 envelope without its body",
                      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:soap12=\"" +
                          std::string(kSoap12) + "\">" + batchBody(kLote) + "</s:Envelope>",
                      FaultCode::Sender, "No Body element"},
        BrokenRequest{"body without gnreDadosMsg", envelopeWith(batchHeader(), "<soap12:Body/>"),
                      FaultCode::Sender, "holds no gnreDadosMsg"},
        BrokenRequest{"data of another service", envelopeWith(batchHeader(), batchBody(kLote, kConfigNs)),
                      FaultCode::Sender, "No such operation 'gnreDadosMsg' in namespace"},
        BrokenRequest{"empty gnreDadosMsg", envelopeWith(batchHeader(), batchBody("")), FaultCode::Sender,
                      "gnreDadosMsg is empty"},
        BrokenRequest{"message of another service",
                      envelopeWith(batchHeader(), batchBody(testing::resultQuery("2400000001"))),
                      FaultCode::Sender, "expects TLote_GNRE"},
        BrokenRequest{"message outside the GNRE namespace",
                      envelopeWith(batchHeader(), batchBody("<TLote_GNRE versao=\"2.00\"/>")),
                      FaultCode::Sender, "expects TLote_GNRE"},
        BrokenRequest{"two messages", envelopeWith(batchHeader(), batchBody(kLote + kLote)),
                      FaultCode::Sender, "a single TLote_GNRE"}),
    [](const ::testing::TestParamInfo<BrokenRequest>& testCase) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "not XML"
        // becomes not_XML.
        std::string name = testCase.param.defect;
        for (auto& c : name) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char may hold.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// libxml2 reports a failed encoding conversion without the parser's context: once printed on
// standard error, one line per chunk of a request.
TEST(SoapRequest, ABodyNotInItsDeclaredEncodingIsRefusedWithoutPrintingAnything) {
    const std::pair<const char*, std::string> cases[] = {
        {"EBCDIC-US", envelopeWith(batchHeader(), batchBody(kLote))},  // ASCII bytes are no EBCDIC text
        {"EUC-JP", envelopeWith(batchHeader(), batchBody("<guias>\xE0\xBE\xB6</guias>"))},
    };
    for (const auto& [encoding, envelope] : cases) {
        const auto body = std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>" + envelope;
        ::testing::internal::CaptureStderr();
        const auto reading = readSoapRequest(Service::LoteRecepcao, body);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << encoding;
        EXPECT_TRUE(std::holds_alternative<RequestRefusal>(reading)) << encoding;
    }
}

struct HeaderCase {
    const char* shape;
    std::string body;
    bool headerFound;
    const char* versaoDados;
    SoapVersion version;
    std::optional<std::string> refusedHeaderNamespace = std::nullopt;
};

// What clients in use send: the header in the WSDL operation namespace, SOAP 1.1,
// or no header at all. None of these is a fault; the service answers the header.
TEST(SoapRequest, FindsTheHeaderWhereClientsInUsePutIt) {
    const std::string soap11 = "http://schemas.xmlsoap.org/soap/envelope/";
    const std::string processar = "http://www.gnre.pe.gov.br/wsdl/processar";
    const HeaderCase cases[] = {
        {"service namespace", envelopeWith(batchHeader(), batchBody(kLote)), true, "2.00",
         SoapVersion::Soap12},
        {"WSDL operation namespace", envelopeWith(batchHeader(processar), batchBody(kLote, processar)), true,
         "2.00", SoapVersion::Soap12},
        {"SOAP 1.1",
         "<s:Envelope xmlns:s=\"" + soap11 + "\"><s:Header><gnreCabecMsg xmlns=\"" + processar +
             "\"><cUF>26</cUF><versaoDados> 2.00 </versaoDados></gnreCabecMsg></s:Header><s:Body>"
             "<gnreDadosMsg xmlns=\"" +
             processar + "\">" + kLote + "</gnreDadosMsg></s:Body></s:Envelope>",
         true, "2.00", SoapVersion::Soap11},
        {"no header", envelopeWith("", batchBody(kLote)), false, "", SoapVersion::Soap12},
        // The integration manual's own example puts the header in the WSDL namespace of the service.
        {"the manual's example",
         envelopeWith(batchHeader("http://www.gnre.pe.gov.br/wsdl/GnreLoteRecepcao"), batchBody(kLote)), true,
         "2.00", SoapVersion::Soap12},
        {"header of another service", envelopeWith(batchHeader(kConfigNs), batchBody(kLote)), false, "",
         SoapVersion::Soap12, kConfigNs},
        {"the manual's form for another service",
         envelopeWith(batchHeader("http://www.gnre.pe.gov.br/wsdl/GnreConfigUF"), batchBody(kLote)), false,
         "", SoapVersion::Soap12, "http://www.gnre.pe.gov.br/wsdl/GnreConfigUF"},
        {"header without namespace",
         envelopeWith("<soap12:Header><gnreCabecMsg xmlns=\"\"><versaoDados>2.00</versaoDados></gnreCabecMsg>"
                      "</soap12:Header>",
                      batchBody(kLote)),
         false, "", SoapVersion::Soap12, ""},
        {"no versaoDados",
         envelopeWith("<soap12:Header><gnreCabecMsg xmlns=\"" + processar +
                          "\"><cUF>29</cUF></gnreCabecMsg></soap12:Header>",
                      batchBody(kLote)),
         true, "", SoapVersion::Soap12},
    };
    for (const auto& testCase : cases) {
        const auto reading = readSoapRequest(Service::LoteRecepcao, testCase.body);
        ASSERT_TRUE(std::holds_alternative<SoapRequest>(reading))
            << testCase.shape << ": " << std::get<RequestRefusal>(reading).reason;
        const auto& request = std::get<SoapRequest>(reading);
        EXPECT_EQ(request.headerFound, testCase.headerFound) << testCase.shape;
        EXPECT_EQ(request.versaoDados, testCase.versaoDados) << testCase.shape;
        EXPECT_EQ(request.version, testCase.version) << testCase.shape;
        EXPECT_EQ(request.refusedHeaderNamespace, testCase.refusedHeaderNamespace) << testCase.shape;
        EXPECT_EQ(localNameOf(request.message), "TLote_GNRE") << testCase.shape;
    }
}

// The media type is compared without regard to case or surrounding spaces, and parameters after
// the semicolon are ignored. It must match as a whole: application/soap+xml-extra begins like the
// SOAP 1.2 type but names no version. An unknown or empty type gives no value rather than a
// default, which leaves the decision to the caller.
TEST(SoapContentType, NamesTheSoapVersion) {
    EXPECT_EQ(soapVersionOfContentType("application/soap+xml; charset=utf-8"), SoapVersion::Soap12);
    EXPECT_EQ(soapVersionOfContentType("Application/SOAP+XML"), SoapVersion::Soap12);
    EXPECT_EQ(soapVersionOfContentType(" application/soap+xml ;action=\"x\""), SoapVersion::Soap12);
    EXPECT_EQ(soapVersionOfContentType("text/xml; charset=\"utf-8\""), SoapVersion::Soap11);
    EXPECT_EQ(soapVersionOfContentType("application/soap+xml-extra"), std::nullopt);
    EXPECT_EQ(soapVersionOfContentType("text/html"), std::nullopt);
    EXPECT_EQ(soapVersionOfContentType(""), std::nullopt);
}

}  // namespace
}  // namespace gnre_sim
