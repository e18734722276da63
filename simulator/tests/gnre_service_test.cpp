/*
 * Drives GnreService in process the way an HTTP client would: a test posts a path, a content type
 * and a SOAP envelope, then reads status, raw body and parsed payload of the answer. A batch
 * posted to the reception path yields a receipt number, and that number goes into a query on the
 * result path. The fixture's store and clock are shared by the services it makes, so a later call
 * finds earlier batches, and time moves when a test changes now_. Many tests also validate answers
 * against the shared schemas.
 */
#include "gnre_service.h"

#include <gtest/gtest.h>
#include <kestrel/testing/shared_material.h>

#include <openssl/evp.h>

#include <algorithm>

#include "state/scenario.h"
#include "test_support.h"

namespace gnre_sim {
namespace {

using namespace std::chrono_literals;
using testing::answerSchemaProblem;
using testing::configQuery;
using testing::countOf;
using testing::libraryEnvelope;
using testing::payloadOf;
using testing::resultQuery;
using testing::textOf;

// Used as the request type and also expected back character for character, so the charset part has
// to match what the service writes.
constexpr std::string_view kSoap12Type = "application/soap+xml; charset=utf-8";
const std::string kLotePath = "/gnreWS/services/GnreLoteRecepcao";
const std::string kResultPath = "/gnreWS/services/GnreResultadoLote";
const std::string kConfigPath = "/gnreWS/services/GnreConfigUF";

// GoogleTest builds a new fixture object for each test, so the store starts empty and the clock
// starts at the same instant.
class GnreServiceTest : public ::testing::Test {
protected:
    GnreService makeService(ServiceSettings settings = {}) {
        // The lambda reads now_ through this at the time of the call, so a service already made
        // sees later changes of the clock. It must not outlive the fixture.
        return GnreService(store_, std::move(settings), [this] { return now_; });
    }

    // Returns the receipt number for use in a result query. The status check is an EXPECT because
    // GoogleTest's ASSERT macros work only in functions returning void; after a failure the test
    // therefore goes on with whatever text was found.
    std::string sendExampleBatch(const GnreService& service) {
        const auto answer = service.post(kLotePath, kSoap12Type,
                                         libraryEnvelope(Service::LoteRecepcao, testing::exampleBatch()));
        EXPECT_EQ(answer.status, 200);
        return textOf(payloadOf(answer.body).payload, "numero");
    }

    std::shared_ptr<BatchStore> store_ = std::make_shared<BatchStore>();
    // An instant in 2026, which is why the receipts in these tests begin with 26.
    Clock::time_point now_ = Clock::from_time_t(1'780'000'000);
};

TEST_F(GnreServiceTest, BatchGetsAReceiptInTheRealAnswerForm) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto answer = makeService().post(kLotePath, kSoap12Type,
                                           libraryEnvelope(Service::LoteRecepcao, testing::exampleBatch()));

    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "application/soap+xml; charset=utf-8");
    // A line per element, indented by tabs, as the real answers are.
    EXPECT_TRUE(answer.body.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soapenv:Envelope"));
    // Compares raw text because the tabs and line breaks would not show in the field checks
    // further down. The search starts at the end of the Envelope start tag, so the attributes of
    // that tag are left open.
    EXPECT_NE(answer.body.find("\">\n\t<soapenv:Body>\n\t\t<processarResponse "
                               "xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao\">\n"
                               "\t\t\t<ns1:TRetLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" "
                               "xmlns:ns1=\"http://www.gnre.pe.gov.br\">\n"
                               "\t\t\t\t<ns1:ambiente>2</ns1:ambiente>\n"
                               "\t\t\t\t<ns1:situacaoRecepcao>\n"
                               "\t\t\t\t\t<ns1:codigo>100</ns1:codigo>\n"),
              std::string::npos)
        << answer.body;
    // Together with the start checked above, this pins the closing tags and the final line break.
    EXPECT_TRUE(
        answer.body.ends_with("\n\t\t\t</ns1:TRetLote_GNRE>\n\t\t</processarResponse>\n"
                              "\t</soapenv:Body>\n</soapenv:Envelope>\n"))
        << answer.body;
    EXPECT_EQ(answerSchemaProblem(answer.body, "lote_gnre_recibo_v1.00.xsd"), std::nullopt);
    const auto payload = payloadOf(answer.body);
    EXPECT_EQ(textOf(payload.payload, "codigo"), "100");
    EXPECT_EQ(textOf(payload.payload, "numero"), "26000000000001");
    EXPECT_EQ(store_->size(), 1u);
}

TEST_F(GnreServiceTest, ResultQueryAnswers402WithEveryGuideOfTheBatch) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto service = makeService();
    const auto receipt = sendExampleBatch(service);

    const auto answer =
        service.post(kResultPath, kSoap12Type, libraryEnvelope(Service::ResultadoLote, resultQuery(receipt)));

    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answerSchemaProblem(answer.body, "lote_gnre_result_v2.00.xsd"), std::nullopt);
    const auto payload = payloadOf(answer.body);
    // Read from the wrapper here, which shows that the result lies inside gnreRespostaMsg.
    EXPECT_EQ(textOf(payload.wrapper, "codigo"), "402");
    EXPECT_EQ(std::string(localNameOf(payload.wrapper)), "gnreRespostaMsg");
    // The example batch has two guides, and each is expected to have its own typeable line.
    EXPECT_EQ(countOf(payload.payload, "guia"), 2);
    EXPECT_EQ(countOf(payload.payload, "linhaDigitavel"), 2);
}

TEST_F(GnreServiceTest, ResultIsInProcessingUntilTheConfiguredTimeHasPassed) {
    ServiceSettings settings;
    settings.processingTime = 30s;
    const auto service = makeService(settings);
    const auto receipt = sendExampleBatch(service);
    // The same text is sent twice, so the clock is the one thing that differs between the two
    // answers.
    const auto query = libraryEnvelope(Service::ResultadoLote, resultQuery(receipt));

    // Tests both sides of the limit: 29 seconds is still in processing, and exactly 30 counts as
    // passed.
    now_ += 29s;
    EXPECT_EQ(textOf(payloadOf(service.post(kResultPath, kSoap12Type, query).body).payload, "codigo"), "401");
    now_ += 1s;
    EXPECT_EQ(textOf(payloadOf(service.post(kResultPath, kSoap12Type, query).body).payload, "codigo"), "402");
}

// EVP_DecodeBlock writes three bytes for every four characters and counts padding as data, so the
// extra bytes are cut off afterwards. A buffer as long as the text is therefore large enough.
// Invalid input gives an empty string, which then fails the caller's content checks.
std::string fromBase64(const std::string& text) {
    std::string bytes(text.size(), '\0');
    const int size =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // For "TQ==" the last other character is at index 1, so 4 - 1 - 1 = 2, and one of the three
    // decoded bytes remains. For an empty text find_last_not_of returns npos, and the unsigned
    // arithmetic wraps round to 0.
    const auto padding = text.size() - text.find_last_not_of('=') - 1;  // decoded as zero bytes
    // A negative size means the decoding failed. It has to be tested before the cast, which would
    // turn it into a huge length.
    bytes.resize(size < 0 ? 0 : static_cast<std::size_t>(size) - padding);
    return bytes;
}

TEST_F(GnreServiceTest, ResultQueryAskingForThemCarriesTheGuidesPdfThePaymentFileAndTheNews) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto service = makeService();
    const auto receipt = sendExampleBatch(service);
    // Sets the three flags to the same value, so S asks for all the extras and N for none of them.
    const auto query = [&](std::string_view flag) {
        return libraryEnvelope(
            Service::ResultadoLote,
            "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><numeroRecibo>" +
                receipt + "</numeroRecibo><incluirPDFGuias>" + std::string(flag) +
                "</incluirPDFGuias><incluirArquivoPagamento>" + std::string(flag) +
                "</incluirArquivoPagamento><incluirNoticias>" + std::string(flag) +
                "</incluirNoticias></TConsLote_GNRE>");
    };

    const auto withExtras = service.post(kResultPath, kSoap12Type, query("S"));
    const auto without = service.post(kResultPath, kSoap12Type, query("N"));

    EXPECT_EQ(answerSchemaProblem(withExtras.body, "lote_gnre_result_v2.00.xsd"), std::nullopt);
    const auto payload = payloadOf(withExtras.body);
    const auto pdf = fromBase64(textOf(payload.payload, "pdfGuias"));
    EXPECT_TRUE(pdf.starts_with("%PDF-")) << pdf.substr(0, 20);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);  // one page per guide
    const auto paymentFile = fromBase64(textOf(payload.payload, "arquivoPagamento"));
    // Ties the payment file to the answer: the two codes of a guide must stand next to each other
    // at the end of a line, closed by CR and LF. The name test skips children of resultado that
    // are not guides.
    for (const auto* guia : childElements(testing::firstDescendant(payload.payload, "resultado"))) {
        if (localNameOf(guia) == "guia") {
            EXPECT_NE(paymentFile.find(";" + textOf(guia, "codigoBarras") + ";" +
                                       textOf(guia, "linhaDigitavel") + "\r\n"),
                      std::string::npos)
                << paymentFile;
        }
    }
    EXPECT_EQ(countOf(payload.payload, "noticia"), 1);
    EXPECT_NE(textOf(payload.payload, "texto").find("fictício"), std::string::npos);
    // With N the elements must be absent, not just empty. A count shows the difference, while
    // textOf gives an empty text for a missing element.
    EXPECT_EQ(countOf(payloadOf(without.body).payload, "pdfGuias"), 0);
    EXPECT_EQ(countOf(payloadOf(without.body).payload, "arquivoPagamento"), 0);
    EXPECT_EQ(countOf(payloadOf(without.body).payload, "noticias"), 0);
}

TEST_F(GnreServiceTest, UnknownReceiptGets602) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    // The number has the valid fourteen-digit form, but the store is empty, so the lookup itself
    // is what fails.
    const auto answer =
        makeService().post(kResultPath, kSoap12Type,
                           libraryEnvelope(Service::ResultadoLote, resultQuery("26999999999999", "1")));

    EXPECT_EQ(answerSchemaProblem(answer.body, "lote_gnre_result_v2.00.xsd"), std::nullopt);
    const auto payload = payloadOf(answer.body);
    EXPECT_EQ(textOf(payload.payload, "codigo"), "602");
    // No batch was found that could supply the environment, so the 1 has to come from the query.
    EXPECT_EQ(textOf(payload.payload, "ambiente"), "1");
}

TEST_F(GnreServiceTest, ConfigurationQueryAnswersFromTheTable) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto service = makeService();
    const auto known =
        service.post(kConfigPath, kSoap12Type, libraryEnvelope(Service::ConfigUF, configQuery("BA")));
    const auto unknown =
        service.post(kConfigPath, kSoap12Type, libraryEnvelope(Service::ConfigUF, configQuery("XX")));

    // Both outcomes are ordinary service answers, told apart by their code: 450 for a state in the
    // table and 453 for one that is not.
    EXPECT_EQ(textOf(payloadOf(known.body).payload, "codigo"), "450");
    EXPECT_EQ(textOf(payloadOf(unknown.body).payload, "codigo"), "453");
    EXPECT_EQ(answerSchemaProblem(known.body, "config_uf_v1.00.xsd"), std::nullopt);
    EXPECT_NE(known.body.find("</ns1:TConfigUf>"), std::string::npos);
}

TEST_F(GnreServiceTest, AnswersAreAsciiWithAccentsAsCharacterReferences) {
    const auto service = makeService();
    const auto receipt = sendExampleBatch(service);
    const auto answer =
        service.post(kResultPath, kSoap12Type, libraryEnvelope(Service::ResultadoLote, resultQuery(receipt)));

    // The cast is needed where char is signed: a byte such as 0xE9 would then be negative and pass
    // the comparison with 0x80.
    EXPECT_TRUE(std::all_of(answer.body.begin(), answer.body.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    // Searches the raw body, because parsing would turn the references back into letters: E9 is é
    // and E7 is ç.
    EXPECT_NE(answer.body.find("Com&#xE9;rcio de Pe&#xE7;as Exemplo Ltda"), std::string::npos);
}

TEST_F(GnreServiceTest, UnsupportedVersionIsRefusedWithCode303InTheServiceAnswer) {
    const auto service = makeService();
    const auto batch = service.post(kLotePath, kSoap12Type,
                                    libraryEnvelope(Service::LoteRecepcao, testing::exampleBatch(), "1.00"));
    // No batch with this receipt was stored, yet the answer is 303 and not 602, so the version is
    // checked before the receipt is looked up.
    const auto query = service.post(
        kResultPath, kSoap12Type, libraryEnvelope(Service::ResultadoLote, resultQuery("2600000001"), "1.00"));

    EXPECT_EQ(textOf(payloadOf(batch.body).payload, "codigo"), "303");
    EXPECT_EQ(textOf(payloadOf(query.body).payload, "codigo"), "303");
    EXPECT_EQ(store_->size(), 0u);
}

TEST_F(GnreServiceTest, OversizedBodyGets103WithoutBeingRead) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    // One byte above the limit, and wrong in two other ways: it is not XML, and text/plain is not
    // a SOAP type. Code 103 with status 200, instead of a fault, shows that the size is checked
    // first.
    const std::string body(kMessageSizeLimit + 1, '<');
    const auto answer = makeService().post(kLotePath, "text/plain", body);

    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(textOf(payloadOf(answer.body).payload, "codigo"), "103");
    EXPECT_EQ(answerSchemaProblem(answer.body, "lote_gnre_recibo_v1.00.xsd"), std::nullopt);
}

TEST_F(GnreServiceTest, BrokenRequestsGetHttp500WithAnAxisFaultInTheRequestSoapVersion) {
    const auto service = makeService();
    const auto good = libraryEnvelope(Service::LoteRecepcao, testing::exampleBatch());
    // Here the batch is read straight from the example file. An XML declaration is allowed only at
    // the very start of a document, so one carried into the middle of the envelope makes the whole
    // message malformed.
    const auto withDeclaration = libraryEnvelope(
        Service::LoteRecepcao, testing::readFile(testing::examplesDir() / "lote-exemplo.xml"));
    // SOAP 1.2 puts the fault code in Code and Value, SOAP 1.1 in faultcode. A case looks for one
    // of these starts to prove which version the fault was written in.
    const std::string soap12Fault = "<soapenv:Fault><soapenv:Code><soapenv:Value>";
    const std::string soap11Fault = "<soapenv:Fault><faultcode>";
    struct Case {
        std::string contentType;
        std::string body;
        std::string fault;   // the fault's start, up to its code
        std::string reason;  // part of the English reason
    };
    // The third body is a sound envelope, but for the configuration service, so its data element
    // names no operation on this path. In the last one, E3 announces a three-byte UTF-8 sequence
    // and the letter o that follows cannot continue it, hence "byte 2 of 3".
    const Case cases[] = {
        {"text/html", good, soap12Fault + "soapenv:Sender</soapenv:Value>", "is not a SOAP content type"},
        {std::string(kSoap12Type), "isto n\xC3\xA3o \xC3\xA9 XML",
         soap12Fault + "soapenv:Server.userException</soapenv:Value>",
         "<soapenv:Text xml:lang=\"en\">org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 1; "},
        {std::string(kSoap12Type), libraryEnvelope(Service::ConfigUF, configQuery("BA")),
         soap12Fault + "soapenv:Sender</soapenv:Value>", "No such operation 'gnreDadosMsg'"},
        {std::string(kSoap12Type), withDeclaration,
         soap12Fault + "soapenv:Server.userException</soapenv:Value>",
         "The processing instruction target matching \"[xX][mM][lL]\" is not allowed."},
        {"text/xml", withDeclaration,
         soap11Fault + "soapenv:Server.userException</faultcode><faultstring>"
                       "org.xml.sax.SAXParseException; lineNumber: 1; ",
         "is not allowed."},
        {"text/xml; charset=utf-8", "<a>S\xE3o</a>", soap11Fault + "soapenv:Server.userException</faultcode>",
         "Invalid byte 2 of 3-byte UTF-8 sequence."},
    };
    for (const auto& c : cases) {
        const auto answer = service.post(kLotePath, c.contentType, c.body);
        EXPECT_EQ(answer.status, 500) << c.body.substr(0, 60);
        // The answer follows the request's SOAP version. A type that is neither, such as
        // text/html, gets SOAP 1.2.
        EXPECT_EQ(answer.contentType,
                  c.contentType.starts_with("text/xml") ? "text/xml; charset=utf-8" : kSoap12Type);
        EXPECT_NE(answer.body.find(c.fault), std::string::npos) << answer.body;
        EXPECT_NE(answer.body.find(c.reason), std::string::npos) << answer.body;
        EXPECT_EQ(answer.body.find("ns1:TRetLote_GNRE"),
                  std::string::npos);  // nothing a client could take for a receipt
    }
    EXPECT_EQ(store_->size(), 0u);
}

TEST_F(GnreServiceTest, WithSchemasAnInvalidMessageGetsTheServiceRefusalCodeAndTheReason) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    ServiceSettings settings;
    settings.schemas = std::make_shared<RequestSchemas>(testing::xsdDir());
    const auto service = makeService(settings);
    auto batch = testing::exampleBatch();
    // The 16 characters are the start tag and the two letters of the state. Only the first guide
    // changes. If the example no longer had this text, find would return npos and replace would
    // throw, so the test could not pass by accident.
    batch.replace(batch.find("<ufFavorecida>BA"), 16, "<ufFavorecida>XX");

    const auto refusedBatch =
        service.post(kLotePath, kSoap12Type, libraryEnvelope(Service::LoteRecepcao, batch));
    // 123 is too short for a receipt. With schemas loaded the query stops at validation with 501
    // and does not reach the lookup that would answer 602.
    const auto refusedQuery =
        service.post(kResultPath, kSoap12Type, libraryEnvelope(Service::ResultadoLote, resultQuery("123")));
    const auto refusedConfig =
        service.post(kConfigPath, kSoap12Type, libraryEnvelope(Service::ConfigUF, configQuery("BA", "1")));

    const auto batchPayload = payloadOf(refusedBatch.body);
    // A schema failure has a different code in each service: 104 for a batch, 501 for a result
    // query and 451 for a configuration query.
    EXPECT_EQ(textOf(batchPayload.payload, "codigo"), "104");
    EXPECT_NE(textOf(batchPayload.payload, "descricao").find("ufFavorecida"), std::string::npos);
    EXPECT_EQ(textOf(payloadOf(refusedQuery.body).payload, "codigo"), "501");
    EXPECT_EQ(textOf(payloadOf(refusedConfig.body).payload, "codigo"), "451");
    EXPECT_EQ(answerSchemaProblem(refusedBatch.body, "lote_gnre_recibo_v1.00.xsd"), std::nullopt);
    EXPECT_EQ(answerSchemaProblem(refusedQuery.body, "lote_gnre_result_v2.00.xsd"), std::nullopt);
    EXPECT_EQ(answerSchemaProblem(refusedConfig.body, "config_uf_v1.00.xsd"), std::nullopt);
    EXPECT_EQ(store_->size(), 0u);
    // Comes after the check that the store is empty, because this batch is accepted and stored.
    EXPECT_NE(textOf(payloadOf(service
                                   .post(kLotePath, kSoap12Type,
                                         libraryEnvelope(Service::LoteRecepcao, testing::exampleBatch()))
                                   .body)
                         .payload,
                     "numero"),
              "");  // the valid example still passes
}

// An envelope as other clients in use write it: header and data in another namespace,
// SOAP 1.1 or 1.2.
std::string clientEnvelope(std::string_view message, std::string_view ns, std::string_view versaoDados,
                           bool soap11) {
    const std::string soapNs =
        soap11 ? "http://schemas.xmlsoap.org/soap/envelope/" : "http://www.w3.org/2003/05/soap-envelope";
    // This declaration is allowed because it opens the document. The message is inserted as it is,
    // so it must not bring a declaration of its own.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><env:Envelope xmlns:env=\"" + soapNs +
           "\"><env:Header><gnreCabecMsg xmlns=\"" + std::string(ns) + "\"><cUF>26</cUF><versaoDados>" +
           std::string(versaoDados) +
           "</versaoDados></gnreCabecMsg></env:Header><env:Body><gnreDadosMsg xmlns=\"" + std::string(ns) +
           "\">" + std::string(message) + "</gnreDadosMsg></env:Body></env:Envelope>";
}

TEST_F(GnreServiceTest, ClientShapedRequestsGetTheAnswerOfALibraryRequest) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    ServiceSettings settings;
    settings.schemas = std::make_shared<RequestSchemas>(testing::xsdDir());
    const auto service = makeService(settings);
    const auto receipt = sendExampleBatch(service);
    const std::string processar = "http://www.gnre.pe.gov.br/wsdl/processar";
    const std::string consultar = "http://www.gnre.pe.gov.br/wsdl/consultar";
    // The newer flags are all N, so this query must be answered exactly like one that leaves them
    // out.
    const std::string flags =
        "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente>"
        "<numeroRecibo>" +
        receipt +
        "</numeroRecibo><incluirPDFGuias>N</incluirPDFGuias>"
        "<incluirArquivoPagamento>N</incluirArquivoPagamento>"
        "<incluirNoticias>N</incluirNoticias></TConsLote_GNRE>";
    // A shape pairs a client's request with the library request that means the same. The test
    // compares the two answers instead of listing expected fields.
    struct Shape {
        const char* name;
        std::string path;
        std::string reference;  // the library's SOAP 1.2 request in the service namespace
        std::string body;
        bool soap11;
    };
    const Shape shapes[] = {
        {"result query, WSDL namespace", kResultPath,
         libraryEnvelope(Service::ResultadoLote, resultQuery(receipt)),
         clientEnvelope(resultQuery(receipt), consultar, "2.00", false), false},
        {"result query, SOAP 1.1", kResultPath, libraryEnvelope(Service::ResultadoLote, resultQuery(receipt)),
         clientEnvelope(resultQuery(receipt), consultar, "2.00", true), true},
        {"result query, the newer flags", kResultPath,
         libraryEnvelope(Service::ResultadoLote, resultQuery(receipt)),
         libraryEnvelope(Service::ResultadoLote, flags), false},
        {"configuration, versaoDados 2.00", kConfigPath,
         libraryEnvelope(Service::ConfigUF, configQuery("BA")),
         clientEnvelope(configQuery("BA"), consultar, "2.00", false), false},
        {"configuration, SOAP 1.1", kConfigPath, libraryEnvelope(Service::ConfigUF, configQuery("BA")),
         clientEnvelope(configQuery("BA"), consultar, "1.00", true), true},
    };
    for (const auto& shape : shapes) {
        // Asked anew for each shape while the clock stands still, so a difference between the
        // answers must come from the form of the request.
        const auto expected = service.post(shape.path, kSoap12Type, shape.reference);
        const auto answer =
            service.post(shape.path, shape.soap11 ? "text/xml; charset=utf-8" : kSoap12Type, shape.body);
        EXPECT_EQ(answer.status, 200) << shape.name << "\n" << answer.body;
        EXPECT_EQ(answer.contentType, shape.soap11 ? "text/xml; charset=utf-8" : kSoap12Type) << shape.name;
        // Cuts from the first ns1 start tag to the last ns1 end tag. The envelope and wrapper are
        // left out because they may differ with the SOAP version.
        const auto payloadStart = [](const std::string& body) { return body.find("<ns1:"); };
        const auto payloadEnd = [](const std::string& body) { return body.rfind("</ns1:"); };
        EXPECT_EQ(answer.body.substr(payloadStart(answer.body),
                                     payloadEnd(answer.body) - payloadStart(answer.body)),
                  expected.body.substr(payloadStart(expected.body),
                                       payloadEnd(expected.body) - payloadStart(expected.body)))
            << shape.name;
        // Compares two truth values: the SOAP 1.2 namespace must be missing from the answer
        // exactly when the request was SOAP 1.1.
        EXPECT_EQ(answer.body.find("http://www.w3.org/2003/05/soap-envelope") == std::string::npos,
                  shape.soap11)
            << shape.name;
    }
    const auto batch11 =
        service.post(kLotePath, "text/xml", clientEnvelope(testing::exampleBatch(), processar, "2.00", true));
    EXPECT_EQ(textOf(payloadOf(batch11.body).payload, "codigo"), "100");
    // The envelope differs from that of the first sending in SOAP version and namespace, yet the
    // receipt is the same, so a repeat is recognised by the batch and not by the whole message.
    EXPECT_EQ(textOf(payloadOf(batch11.body).payload, "numero"), receipt);  // the same batch, sent again
}

TEST_F(GnreServiceTest, HeaderProblemsAreAnsweredWithTheServiceCodes) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto service = makeService();
    const std::string consultar = "http://www.gnre.pe.gov.br/wsdl/consultar";
    const std::string noHeader =
        "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
        "<gnreDadosMsg xmlns=\"" +
        consultar + "\">" + configQuery("BA") + "</gnreDadosMsg></soap12:Body></soap12:Envelope>";
    // Three header faults with the same valid query: no header, an empty version and an
    // unsupported one. They come back with status 200 as service answers, not as SOAP faults.
    const std::pair<std::string, const char*> cases[] = {
        {noHeader, "301"},
        {clientEnvelope(configQuery("BA"), consultar, "", false), "302"},
        {clientEnvelope(configQuery("BA"), consultar, "3.00", false), "303"},
    };
    for (const auto& [body, code] : cases) {
        const auto answer = service.post(kConfigPath, kSoap12Type, body);
        EXPECT_EQ(answer.status, 200) << code;
        EXPECT_EQ(textOf(payloadOf(answer.body).payload, "codigo"), code);
        EXPECT_EQ(answerSchemaProblem(answer.body, "config_uf_v1.00.xsd"), std::nullopt) << code;
    }
    // The summary adds the reason in Portuguese to the service name and code.
    EXPECT_EQ(service.post(kConfigPath, kSoap12Type, noHeader).summary,
              "GnreConfigUF 301 (o Header não traz gnreCabecMsg)");
}

// The manual's example header is taken; a header in a namespace the service does not take is
// answered 301 as before, and the log says which namespace it came in.
TEST_F(GnreServiceTest, TheManualsHeaderIsTakenAndARefusedOneIsNamedInTheLog) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto service = makeService();
    const std::string dataNs = "http://www.gnre.pe.gov.br/webservice/GnreConfigUF";
    // Varies the namespace of the header alone. The data element keeps the accepted one, so a
    // refusal can be put down to the header.
    auto envelope = [&](const std::string& headerNs) {
        return "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Header>"
               "<gnreCabecMsg xmlns=\"" +
               headerNs +
               "\"><versaoDados>1.00</versaoDados></gnreCabecMsg></soap12:Header><soap12:Body><gnreDadosMsg "
               "xmlns=\"" +
               dataNs + "\">" + configQuery("BA") + "</gnreDadosMsg></soap12:Body></soap12:Envelope>";
    };

    const auto manual =
        service.post(kConfigPath, kSoap12Type, envelope("http://www.gnre.pe.gov.br/wsdl/GnreConfigUF"));
    EXPECT_EQ(textOf(payloadOf(manual.body).payload, "codigo"), "450") << manual.summary;

    const auto refused =
        service.post(kConfigPath, kSoap12Type, envelope("http://www.gnre.pe.gov.br/GnreConfigUF"));
    EXPECT_EQ(textOf(payloadOf(refused.body).payload, "codigo"), "301");
    EXPECT_EQ(
        refused.summary,
        "GnreConfigUF 301 (gnreCabecMsg no namespace 'http://www.gnre.pe.gov.br/GnreConfigUF', que este "
        "serviço não aceita; use 'http://www.gnre.pe.gov.br/webservice/GnreConfigUF')");
    // The name followed by a single quote occurs in the summary. Finding it in the body would mean
    // that the log's explanation had leaked into the answer.
    EXPECT_EQ(refused.body.find("GnreConfigUF'"), std::string::npos)
        << "the answer itself stays the portal's";
}

TEST_F(GnreServiceTest, ASoap11RequestGetsASoap11Fault) {
    // TLote_GNRE declares no namespace here, so it takes that of the gnreDadosMsg around it and
    // not the one the example messages use.
    const auto answer = makeService().post(
        kLotePath, "text/xml",
        clientEnvelope("<TLote_GNRE/>", "http://www.gnre.pe.gov.br/wsdl/processar", "2.00", true));

    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.contentType, "text/xml; charset=utf-8");
    EXPECT_NE(
        answer.body.find("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\""),
        std::string::npos);
    // Client is the SOAP 1.1 name for what SOAP 1.2 calls Sender.
    EXPECT_NE(answer.body.find("<soapenv:Fault><faultcode>soapenv:Client</faultcode><faultstring>"),
              std::string::npos);
}

TEST_F(GnreServiceTest, ABatchSentAgainIsAnsweredWithItsFirstReceiptAsThePortalDoes) {
    ServiceSettings settings;
    settings.processingTime = 2s;
    const auto service = makeService(settings);
    const auto batch = libraryEnvelope(Service::LoteRecepcao, testing::exampleBatch());

    const auto first = payloadOf(service.post(kLotePath, kSoap12Type, batch).body);
    // Goes well past the two seconds of processing, so the second sending meets a batch that is
    // already processed.
    now_ += 60s;
    const auto again = service.post(kLotePath, kSoap12Type, batch);

    EXPECT_EQ(textOf(first.payload, "descricao"), "Lote recebido com Sucesso");
    // The estimate is in milliseconds: 2 s becomes 2000. On the repeat it is 0, as there is
    // nothing left to wait for.
    EXPECT_EQ(textOf(first.payload, "tempoEstimadoProc"), "2000");
    const auto second = payloadOf(again.body);
    // A repeat keeps code 100, so a client can tell it from a first sending by the description but
    // not by the code.
    EXPECT_EQ(textOf(second.payload, "codigo"), "100");
    EXPECT_EQ(textOf(second.payload, "descricao"),
              "Este lote já foi enviado e já foi processado com invalidações!");
    EXPECT_NE(
        again.body.find("Este lote j&#xE1; foi enviado e j&#xE1; foi processado com invalida&#xE7;&#xF5;es!"),
        std::string::npos);
    EXPECT_EQ(textOf(second.payload, "numero"), textOf(first.payload, "numero"));
    // The clock has moved by a minute, so an unchanged time shows that it comes from the stored
    // batch and not from the moment of the answer.
    EXPECT_EQ(textOf(second.payload, "dataHoraRecibo"), textOf(first.payload, "dataHoraRecibo"));
    EXPECT_EQ(textOf(second.payload, "tempoEstimadoProc"), "0");
    EXPECT_EQ(store_->size(), 1u);
}

// Each outcome of the example scenario, from a batch shaped to reach it.
TEST_F(GnreServiceTest, TheExampleScenarioDecidesEachOutcome) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();  // the answers are checked against the schemas
    ServiceSettings settings;
    settings.scenario = std::make_shared<Scenario>(
        parseScenario(testing::readFile(testing::examplesDir() / "cenario-exemplo.xml")));
    // The scenario's time is optional and is copied into the settings here. The dereference relies
    // on the example scenario giving one.
    settings.processingTime = *settings.scenario->processingTime;
    const auto service = makeService(settings);
    // Replaces each occurrence and continues behind the inserted text. One case turns "Exemplo
    // Ltda" into "Exemplo Ltda.", which contains the search text again; searching from the same
    // position would find it without end.
    const auto batchWith = [](const std::string& from, const std::string& to) {
        auto batch = testing::exampleBatch();
        for (auto at = batch.find(from); at != std::string::npos; at = batch.find(from, at + to.size())) {
            batch.replace(at, from.size(), to);
        }
        return libraryEnvelope(Service::LoteRecepcao, batch);
    };
    struct Case {
        const char* name;
        std::string body;
        std::string certificateCnpj;
        const char* receptionCode;
        const char* resultCode;  // after the processing time
    };
    // The six bodies differ from one another. Two equal accepted batches would share the first
    // receipt, and the count at the end would be too low.
    const Case cases[] = {
        {"accepted", batchWith("Exemplo Ltda", "Exemplo S.A."), "11222333000181", "100", "402"},
        {"certificate refused", batchWith("Exemplo Ltda", "Exemplo Ltda."), "10100000000191", "101", ""},
        {"emitente not enabled", batchWith("11222333000181", "10200000000191"), "", "102", ""},
        {"emitente blocked", batchWith("11222333000181", "15400000000191"), "", "154", ""},
        {"processing error", batchWith("11222333000181", "40400000000191"), "", "100", "404"},
        {"guide refused by the state", batchWith("<ufFavorecida>RJ", "<ufFavorecida>PR"), "", "100", "403"},
    };
    for (const auto& testCase : cases) {
        // The braces build the last argument from the certificate's CNPJ, which is empty in the
        // cases that do not depend on it.
        const auto receiptAnswer =
            service.post(kLotePath, kSoap12Type, testCase.body, {testCase.certificateCnpj});
        const auto receipt = payloadOf(receiptAnswer.body);
        EXPECT_EQ(textOf(receipt.payload, "codigo"), testCase.receptionCode) << testCase.name;
        EXPECT_EQ(answerSchemaProblem(receiptAnswer.body, "lote_gnre_recibo_v1.00.xsd"), std::nullopt)
            << testCase.name;
        // An empty result code marks a batch refused on reception. It has no receipt to query, so
        // the case ends here, before the clock is touched.
        if (std::string(testCase.resultCode).empty()) {
            EXPECT_EQ(countOf(receipt.payload, "recibo"), 0) << testCase.name;
            continue;
        }
        EXPECT_EQ(textOf(receipt.payload, "tempoEstimadoProc"), "2000") << testCase.name;
        const auto query =
            libraryEnvelope(Service::ResultadoLote, resultQuery(textOf(receipt.payload, "numero")));
        EXPECT_EQ(textOf(payloadOf(service.post(kResultPath, kSoap12Type, query).body).payload, "codigo"),
                  "401")
            << testCase.name;
        // Moves exactly the processing time on, so the same query goes from 401 to its final code.
        // The clock is set back below so that the next case starts at the same instant.
        now_ += 2s;
        const auto result = service.post(kResultPath, kSoap12Type, query);
        EXPECT_EQ(textOf(payloadOf(result.body).payload, "codigo"), testCase.resultCode) << testCase.name;
        EXPECT_EQ(answerSchemaProblem(result.body, "lote_gnre_result_v2.00.xsd"), std::nullopt)
            << testCase.name;
        now_ -= 2s;
    }
    // Three of the six cases are received with code 100: the accepted one, the processing error
    // and the guide refused by the state. The last two fail later, so they are stored as well.
    EXPECT_EQ(store_->size(), 3u);
}

TEST_F(GnreServiceTest, AGuideTheScenarioRefusesComesBackWithItsReasonsAndNoPaymentCodes) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();  // the answers are checked against the schemas
    ServiceSettings settings;
    // The rule names a state and a revenue code and matches the second guide only. Its first
    // reason names a field and its second does not, so both forms pass through the schema check.
    settings.scenario = std::make_shared<Scenario>(
        parseScenario("<cenario><guia uf=\"RJ\" receita=\"100102\" situacao=\"1\">"
                      "<motivo codigo=\"213\" campo=\"item_detalhamentoReceita\">A Receita informada exige "
                      "um Detalhamento!</motivo>"
                      "<motivo codigo=\"224\">Informe a Data de Vencimento!</motivo></guia></cenario>"));
    // No processing time is set, so the result can be asked for without moving the clock.
    const auto service = makeService(settings);
    const auto receipt = sendExampleBatch(service);

    const auto answer =
        service.post(kResultPath, kSoap12Type, libraryEnvelope(Service::ResultadoLote, resultQuery(receipt)));

    EXPECT_EQ(answerSchemaProblem(answer.body, "lote_gnre_result_v2.00.xsd"), std::nullopt);
    const auto payload = payloadOf(answer.body);
    EXPECT_EQ(textOf(payload.payload, "codigo"), "403");
    EXPECT_EQ(textOf(payload.payload, "descricao"), "Processado com pendência");
    const auto* resultado = testing::firstDescendant(payload.payload, "resultado");
    const auto guias = childElements(resultado);
    // An ASSERT, because the lines below index both guides and must not run with fewer.
    ASSERT_EQ(guias.size(), 2u);
    EXPECT_EQ(textOf(guias[0], "situacaoGuia"), "0");
    EXPECT_EQ(countOf(guias[0], "linhaDigitavel"), 1);
    EXPECT_EQ(textOf(guias[1], "situacaoGuia"), "1");
    EXPECT_EQ(countOf(guias[1], "linhaDigitavel"), 0);
    EXPECT_EQ(countOf(guias[1], "nossoNumero"), 0);
    // Both reasons must come back, though only the first carries a campo, which the next line
    // reads.
    EXPECT_EQ(countOf(guias[1], "motivo"), 2);
    EXPECT_EQ(textOf(guias[1], "campo"), "item_detalhamentoReceita");
    // A refused guide loses its payment codes but keeps its amount.
    EXPECT_EQ(textOf(guias[1], "valorGNRE"), "89.90");
}

TEST_F(GnreServiceTest, WithGuiaErroTheReceiptCountsTheGuidesTheScenarioWillRefuse) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const std::string rules =
        "<guia uf=\"RJ\" situacao=\"2\"><motivo codigo=\"700\">recusada</motivo></guia>";
    // An empty expectation means that guiaErro must be missing, while "0" means that it is present
    // and counts no refusals. The rule matches one of the two guides, hence "1".
    for (const auto& [scenarioText, expected] :
         {std::pair<std::string, std::string>{"<cenario>" + rules + "</cenario>", ""},
          {"<cenario><guiaErro/>" + rules + "</cenario>", "1"},
          {"<cenario><guiaErro/></cenario>", "0"}}) {
        ServiceSettings settings;
        settings.scenario = std::make_shared<Scenario>(parseScenario(scenarioText));
        // Each round sends the same batch, which a store already holding it would treat as a
        // repeat. The new store has to be in place before makeService hands store_ to the service.
        store_ = std::make_shared<BatchStore>();
        const auto answer = makeService(settings).post(
            kLotePath, kSoap12Type, libraryEnvelope(Service::LoteRecepcao, testing::exampleBatch()));

        const auto payload = payloadOf(answer.body);
        EXPECT_EQ(textOf(payload.payload, "codigo"), "100") << scenarioText;
        EXPECT_EQ(countOf(payload.payload, "guiaErro"), expected.empty() ? 0 : 1) << scenarioText;
        EXPECT_EQ(textOf(payload.payload, "guiaErro"), expected) << scenarioText;
        EXPECT_EQ(answerSchemaProblem(answer.body, "lote_gnre_recibo_v1.00.xsd"), std::nullopt)
            << scenarioText;
    }
}

TEST_F(GnreServiceTest, OtherPathsAndMethods) {
    const auto service = makeService();

    // The empty body is not a valid message either, so 404 instead of a fault shows that the path
    // is checked first.
    EXPECT_EQ(service.post("/gnreWS/services/GnreOutro", kSoap12Type, "").status, 404);
    EXPECT_EQ(service.get("/").status, 404);
    // A GET on a service path is answered with a page that names the service, while other paths
    // get 404.
    const auto page = service.get(kConfigPath);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("GnreConfigUF"), std::string::npos);
}

}  // namespace
}  // namespace gnre_sim
