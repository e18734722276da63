// The guide-query services: a batch of consulta answered with a receipt, then, once
// processed, with the guides gnre-sim issued that each consulta finds.
#include <gtest/gtest.h>
#include <kestrel/testing/shared_material.h>

#include "answers/answers.h"
#include "answers/guide_query.h"
#include "gnre_service.h"
#include "test_support.h"
#include "xml/soap_envelope.h"

namespace gnre_sim {
namespace {

using namespace std::chrono_literals;
using testing::answerSchemaProblem;
using testing::libraryEnvelope;
using testing::payloadOf;
using testing::resultQuery;
using testing::textOf;

const std::string kLotePath = servicePath(Service::LoteRecepcao);
const std::string kResultPath = servicePath(Service::ResultadoLote);
const std::string kQueriesPath = servicePath(Service::LoteRecepcaoConsulta);
const std::string kQueryResultPath = servicePath(Service::ResultadoLoteConsulta);

// The consultas go in as raw XML, unescaped, so each string must already be well-formed children
// of a consulta. Their order is kept, which lets a test match the answer to its own list by
// position.
std::string queryBatch(const std::vector<std::string>& consultas) {
    std::string text = "<TLote_ConsultaGNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\">";
    for (const auto& consulta : consultas) {
        text += "<consulta>" + consulta + "</consulta>";
    }
    return text + "</TLote_ConsultaGNRE>";
}

// The two example guides as the batch's result gives them.
struct ExampleGuide {
    // Filled by position in issueExampleGuides. All three are strings, so a changed order here
    // would still compile and put the values in the wrong fields.
    std::string codigoBarras;
    std::string linhaDigitavel;
    std::string nossoNumero;
};

class GuideQueryTest : public ::testing::Test {
protected:
    // Builds the service on a clock the tests move by hand: the lambda reads now_ at each call, so
    // adding to now_ passes time without sleeping. Schemas are loaded only where the shared folder
    // exists, so tests that don't need it can still run.
    GuideQueryTest() {
        ServiceSettings settings;
        settings.processingTime = 2s;
        if (kestrel::testing::haveSharedGnreFolder()) {
            settings.schemas = std::make_shared<RequestSchemas>(testing::xsdDir());
        }
        service_ = std::make_unique<GnreService>(store_, settings, [this] { return now_; });
    }

    // Wraps the message in the envelope of the given service. The status check is an EXPECT
    // because gtest's ASSERT macros can't be used in a function that returns a value; a wrong
    // status is recorded with the body, and the test goes on.
    std::string post(const std::string& path, Service service, const std::string& message) {
        const auto answer = service_->post(path, kAnswerContentType, libraryEnvelope(service, message));
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.body;
    }

    // Sends the example batch and waits out its processing.
    std::vector<ExampleGuide> issueExampleGuides() {
        const auto receipt = textOf(
            payloadOf(post(kLotePath, Service::LoteRecepcao, testing::exampleBatch())).payload, "numero");
        // One second past the 2s processing time, so the result is ready. The clock stays moved: a
        // caller continues 3s after the guides were sent.
        now_ += 3s;
        const auto result = payloadOf(post(kResultPath, Service::ResultadoLote, resultQuery(receipt)));
        std::vector<ExampleGuide> guides;
        for (const xmlNode* guia : childElements(testing::firstDescendant(result.payload, "resultado"))) {
            guides.push_back(
                {textOf(guia, "codigoBarras"), textOf(guia, "linhaDigitavel"), textOf(guia, "nossoNumero")});
        }
        // Callers rely on the order too: index 0 is taken as the Bahia guide and index 1 as the
        // Rio one.
        EXPECT_EQ(guides.size(), 2u);
        return guides;
    }

    // The receipt of a query batch.
    std::string sendQueries(const std::vector<std::string>& consultas) {
        return textOf(
            payloadOf(post(kQueriesPath, Service::LoteRecepcaoConsulta, queryBatch(consultas))).payload,
            "numero");
    }

    // Returns the whole answer body, not its payload, because the schema check needs the answer as
    // it was sent.
    std::string queryResult(const std::string& receipt) {
        return post(kQueryResultPath, Service::ResultadoLoteConsulta, resultQuery(receipt));
    }

    // Shared with the service, so a test can look up the batches it holds or put a second service
    // on the same store. It and now_ are declared before service_, so they are destroyed after it.
    std::shared_ptr<BatchStore> store_ = std::make_shared<BatchStore>();
    Clock::time_point now_ = Clock::from_time_t(1'780'000'000);
    std::unique_ptr<GnreService> service_;
};

TEST_F(GuideQueryTest, EachConsultaFindsTheGuidesItNamesAndNoOther) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto guides = issueExampleGuides();
    const std::string bahia = "<uf>BA</uf>";
    const std::string rio = "<uf>RJ</uf>";
    const std::string emitente = "<emitenteId><CNPJ>11222333000181</CNPJ></emitenteId>";
    const std::string otherEmitente = "<emitenteId><CNPJ>99888777000166</CNPJ></emitenteId>";
    const std::string document = "<docOrigem tipo=\"10\">4512</docOrigem>";
    // One row of the table: the consulta's inner XML and whether a guide should be found for it.
    struct Case {
        std::string consulta;
        bool found;
    };
    // Type C looks a guide up by bar code, N by control number and D by document of origin; CD and
    // ND need both to fit the same guide. The second row shows that codBarras also accepts the
    // linha digitavel. The idConsulta values are written by hand as row index plus one, and the
    // checks below use fixed indexes, so a new case belongs at the end with the next number.
    const std::vector<Case> cases = {
        {bahia + "<codBarras>" + guides[0].codigoBarras +
             "</codBarras><idConsulta>1</idConsulta>"
             "<tipoConsulta>C</tipoConsulta>",
         true},
        {bahia + "<codBarras>" + guides[0].linhaDigitavel +
             "</codBarras><idConsulta>2</idConsulta>"
             "<tipoConsulta>C</tipoConsulta>",
         true},
        {rio + emitente + "<numControle>" + guides[1].nossoNumero +
             "</numControle><idConsulta>3</idConsulta>"
             "<tipoConsulta>N</tipoConsulta>",
         true},
        {bahia + emitente + document + "<idConsulta>4</idConsulta><tipoConsulta>D</tipoConsulta>", true},
        {bahia + "<codBarras>" + guides[0].codigoBarras + "</codBarras>" + document +
             "<idConsulta>5</idConsulta><tipoConsulta>CD</tipoConsulta>",
         true},
        // the bar code of the Bahia guide, asked of another state
        {rio + "<codBarras>" + guides[0].codigoBarras +
             "</codBarras><idConsulta>6</idConsulta>"
             "<tipoConsulta>C</tipoConsulta>",
         false},
        {bahia + otherEmitente + document + "<idConsulta>7</idConsulta><tipoConsulta>D</tipoConsulta>",
         false},
        // the Rio guide's control number with the Bahia guide's document
        {rio + "<numControle>" + guides[1].nossoNumero + "</numControle>" + document +
             "<idConsulta>8</idConsulta><tipoConsulta>ND</tipoConsulta>",
         false},
    };
    std::vector<std::string> consultas;
    for (const auto& c : cases) {
        consultas.push_back(c.consulta);
    }
    const auto receipt = sendQueries(consultas);
    // Without a proper receipt there is no result to ask for, so the test stops here.
    ASSERT_EQ(receipt.size(), 10u);
    now_ += 3s;

    const auto answer = queryResult(receipt);

    EXPECT_EQ(answerSchemaProblem(answer, "lote_gnre_result_consulta_v2.00.xsd"), std::nullopt);
    const auto payload = payloadOf(answer);
    EXPECT_EQ(textOf(payload.payload, "numeroRecibo"), receipt);
    // Three of the eight consultas find nothing, and that is enough for 403; the next test gets
    // 402 when all are found.
    EXPECT_EQ(textOf(payload.payload, "codigo"), "403");
    const auto guias = childElements(testing::firstDescendant(payload.payload, "resultado"));
    // A consulta that finds nothing still gets its own guia in the result. The loop indexes both
    // lists together, so a differing count has to end the test.
    ASSERT_EQ(guias.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("consulta " + std::to_string(i + 1));
        EXPECT_EQ(textOf(guias[i], "idConsulta"), std::to_string(i + 1));
        // 0 stands for found and 1 for not found; only the second comes with a description.
        EXPECT_EQ(textOf(guias[i], "situacaoGuia"), cases[i].found ? "0" : "1");
        EXPECT_EQ(textOf(guias[i], "descricao"), cases[i].found ? "" : std::string(kGuideNotFoundText));
    }
    EXPECT_EQ(textOf(guias[2], "nossoNumero"), guides[1].nossoNumero);
    EXPECT_EQ(textOf(guias[3], "codigoBarras"), guides[0].codigoBarras);
    // The issue date is that of the guide batch, not of the query. The clock has moved 3s in
    // issueExampleGuides and 3s after the queries, hence the 6s taken off.
    EXPECT_EQ(textOf(guias[0], "dataEmissao"), localDateText(now_ - 6s));
}

// Follows one query batch through its codes: 100 on receipt, 401 while processing, 402 when done,
// and 602 for a receipt that belongs to no query batch.
TEST_F(GuideQueryTest, QueriesFollowTheProcessingTimeAndFind402WhenAllAreFound) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto guides = issueExampleGuides();
    const auto receiptAnswer = payloadOf(post(kQueriesPath, Service::LoteRecepcaoConsulta,
                                              queryBatch({"<uf>RJ</uf><numControle>" + guides[1].nossoNumero +
                                                          "</numControle><tipoConsulta>N</tipoConsulta>"})));
    EXPECT_EQ(textOf(receiptAnswer.payload, "codigo"), "100");
    // The fixture's processing time of 2s, given in milliseconds.
    EXPECT_EQ(textOf(receiptAnswer.payload, "tempoEstimadoProc"), "2000");
    const auto receipt = textOf(receiptAnswer.payload, "numero");

    // The clock hasn't moved since the batch was sent, so it is still in processing.
    EXPECT_EQ(textOf(payloadOf(queryResult(receipt)).payload, "codigo"), "401");
    // Exactly the processing time, not more: a batch is done as soon as the elapsed time equals
    // it.
    now_ += 2s;
    const auto done = payloadOf(queryResult(receipt));
    EXPECT_EQ(textOf(done.payload, "codigo"), "402");
    EXPECT_EQ(textOf(done.payload, "linhaDigitavel"), guides[1].linhaDigitavel);

    EXPECT_EQ(textOf(payloadOf(queryResult("2699999999")).payload, "codigo"), "602");
    // the receipt of a batch of guides is not one of a query batch
    EXPECT_EQ(store_->size(), 1u);
    // The store holds only the guide batch, as the query batch added no entry to it, so front() is
    // the one issueExampleGuides sent. Its receipt exists, yet gets the same 602 as an unknown
    // one.
    EXPECT_EQ(textOf(payloadOf(queryResult(store_->all().front().receipt)).payload, "codigo"), "602");
}

// The same consulta is sent before and after the guides, and both results are read at the same
// moment. Only the time of receipt can make them differ, so the lookup must not see guides that
// came in between sending and reading.
TEST_F(GuideQueryTest, AQueryBatchSeesOnlyTheGuidesReceivedBeforeIt) {
    const std::string byDocument =
        "<uf>BA</uf><docOrigem tipo=\"10\">4512</docOrigem><tipoConsulta>D</tipoConsulta>";
    const auto early = sendQueries({byDocument});
    now_ += 1s;
    post(kLotePath, Service::LoteRecepcao, testing::exampleBatch());
    const auto late = sendQueries({byDocument});
    // The early batch is now 6s old and the late one 5s, both past the 2s of processing.
    now_ += 5s;

    EXPECT_EQ(textOf(payloadOf(queryResult(early)).payload, "situacaoGuia"), "1");
    EXPECT_EQ(textOf(payloadOf(queryResult(late)).payload, "situacaoGuia"), "0");
}

TEST_F(GuideQueryTest, MoreThanFiftyConsultasAreRefusedWithoutReceipt) {
    // One above the limit; the text expected below puts the count at 51.
    const std::vector<std::string> fiftyOne(kConsultasPerBatch + 1,
                                            "<uf>BA</uf><tipoConsulta>C</tipoConsulta>");
    ServiceSettings settings;  // without schemas: the count is the service's own check
    // Posted to directly, because the fixture's post() goes to service_, which may have schemas
    // loaded.
    const GnreService service(store_, settings, [this] { return now_; });

    const auto answer = service.post(kQueriesPath, kAnswerContentType,
                                     libraryEnvelope(Service::LoteRecepcaoConsulta, queryBatch(fiftyOne)));
    // The same consultas less one, so the accepted batch shows that the count alone caused the
    // refusal.
    const auto fifty =
        service.post(kQueriesPath, kAnswerContentType,
                     libraryEnvelope(Service::LoteRecepcaoConsulta,
                                     queryBatch({fiftyOne.begin(), fiftyOne.begin() + kConsultasPerBatch})));

    const auto payload = payloadOf(answer.body);
    EXPECT_EQ(textOf(payload.payload, "codigo"), "153");
    // A refused batch must not carry a receipt element, or a client could go on to ask for a
    // result.
    EXPECT_EQ(testing::countOf(payload.payload, "recibo"), 0);
    EXPECT_NE(textOf(payload.payload, "descricao").find("51 consultas"), std::string::npos);
    EXPECT_EQ(textOf(payloadOf(fifty.body).payload, "codigo"), "100");
}

}  // namespace
}  // namespace gnre_sim
