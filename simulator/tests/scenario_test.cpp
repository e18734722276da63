/*
 * Exercises the scenario file from text to decision: parseScenario turns the XML into a Scenario,
 * and guideOutcome, receptionOutcome and resultFails then look up what it says about a guide, a
 * reception or a result query. Most lookup tests parse the one shared example, so a change to it
 * shifts the expectations of several tests. The batches come either from small XmlElement trees
 * built in place or from the example batch parsed as XML, and emitenteCnpjs supplies the CNPJs
 * that the decisions compare.
 */
#include "state/scenario.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "xml/xml_document.h"

namespace gnre_sim {
namespace {

using namespace std::chrono_literals;

// The first guia entry sets uf and receita and leaves valor out, the second sets valor alone. An
// attribute left out places no condition on the guide, which is what lets the second entry match a
// guide of another state and revenue.
const char* const kExample = R"(<?xml version="1.0" encoding="UTF-8"?>
<cenario>
  <processamento segundos="3"/>
  <conferirCertificado codigo="101"/>
  <recepcao cnpj="11111111000191" codigo="102"/>
  <recepcao cnpj="22222222000191" codigo="154"/>
  <resultado cnpj="33333333000191" codigo="404"/>
  <guia uf="PE" receita="100102" situacao="1">
    <motivo codigo="213" campo="item_detalhamentoReceita">A Receita informada exige um Detalhamento!</motivo>
    <motivo codigo="224">Informe a Data de Vencimento!</motivo>
  </guia>
  <guia valor="89.90" situacao="2">
    <motivo codigo="700">Guia invalidada pela UF</motivo>
  </guia>
</cenario>)";

// Builds a guide with just the fields these tests vary, plus a fixed emitente. add returns the new
// child, so nested elements are made by chaining.
XmlElement guide(const std::string& uf, const std::string& receita, const std::string& valor) {
    XmlElement guia{"TDadosGNRE"};
    guia.addAttribute("versao", "2.00");
    guia.add("ufFavorecida", uf);
    guia.add("contribuinteEmitente").add("identificacao").add("CNPJ", "44444444000191");
    auto& item = guia.add("itensGNRE").add("item");
    item.add("receita", receita);
    item.add("valor", valor).addAttribute("tipo", "11");
    return guia;
}

TEST(Scenario, ReadsEveryKindOfEntry) {
    const auto scenario = parseScenario(kExample);

    EXPECT_EQ(scenario.processingTime, 3s);
    EXPECT_EQ(scenario.certificateCheckCode, "101");
    // ASSERT rather than EXPECT before indexing: with a shorter vector the next line would read
    // past its end.
    ASSERT_EQ(scenario.receptions.size(), 2u);
    EXPECT_EQ(scenario.receptions[1].codigo, "154");
    ASSERT_EQ(scenario.results.size(), 1u);
    ASSERT_EQ(scenario.guides.size(), 2u);
    EXPECT_EQ(scenario.guides[0].situacao, 1);
    ASSERT_EQ(scenario.guides[0].motivos.size(), 2u);
    EXPECT_EQ(scenario.guides[0].motivos[0].campo, "item_detalhamentoReceita");
    EXPECT_EQ(scenario.guides[0].motivos[1].descricao, "Informe a Data de Vencimento!");
}

TEST(Scenario, MatchesGuidesByStateRevenueAndValue) {
    const auto scenario = parseScenario(kExample);
    const std::tuple<XmlElement, int> cases[] = {
        {guide("PE", "100102", "10.00"), 1},  // state and revenue
        {guide("PE", "100099", "10.00"), 0},  // the revenue differs
        {guide("BA", "100102", "10.00"), 0},  // the state differs
        {guide("RJ", "100099", "89.90"), 2},  // by value
    };
    for (const auto& [sent, situacao] : cases) {
        const auto* outcome = guideOutcome(scenario, sent);
        // 0 stands for no matching entry. It can't be mistaken for a real outcome here, as
        // kExample uses only 1 and 2.
        EXPECT_EQ(outcome ? outcome->situacao : 0, situacao) << sent.childText("ufFavorecida");
    }
}

// The first two rows also fail the certificate check, since certificate and emitente differ, yet
// they expect 102 and 154 and not 101: a reception entry wins over the check.
TEST(Scenario, DecidesTheReceptionByCertificateThenEmitenteThenTheCertificateCheck) {
    const auto scenario = parseScenario(kExample);
    struct Case {
        std::string certificate;
        std::vector<std::string> emitentes;
        std::string code;  // "" for accepted
    };
    const Case cases[] = {
        {"11111111000191", {"55555555000191"}, "102"},  // the certificate's CNPJ
        {"55555555000191", {"22222222000191"}, "154"},  // an emitente's CNPJ
        {"55555555000191", {"55555555000191"}, ""},     // the certificate is the emitente's
        {"55555555000191", {"66666666000191"}, "101"},  // another emitente
        {"", {"55555555000191"}, "101"},                // no CNPJ in the certificate
    };
    for (const auto& testCase : cases) {
        const auto outcome = receptionOutcome(scenario, testCase.certificate, testCase.emitentes);
        EXPECT_EQ(outcome ? outcome->codigo : "", testCase.code) << testCase.certificate;
    }
    // The same empty certificate got 101 in the last row above, so the refusal comes from the
    // scenario's conferirCertificado and not from the lookup itself.
    EXPECT_FALSE(receptionOutcome(Scenario{}, "", {"55555555000191"}));  // the default refuses nothing
    EXPECT_TRUE(resultFails(scenario, {"33333333000191"}));
    EXPECT_FALSE(resultFails(scenario, {"55555555000191"}));
}

// Each row pairs a faulty text with a part of the message it must produce. In the row with a line
// break the bad element stands on the second line, hence "linha 2".
TEST(Scenario, BrokenFilesAreRefusedWithTheirLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"<cenario><guia uf=\"PE\" situacao=\"1\"/></cenario>", "ao menos um <motivo>"},
        {"<cenario><guia situacao=\"5\"><motivo codigo=\"213\">x</motivo></guia></cenario>", "situacao='5'"},
        {"<cenario><guia situacao=\"1\"><motivo codigo=\"21\">x</motivo></guia></cenario>", "3 dígitos"},
        {"<cenario><recepcao cnpj=\"123\" codigo=\"102\"/></cenario>", "cnpj='123' não é um CNPJ"},
        {"<cenario><recepcao cnpj=\"12ABC34501DE3X\" codigo=\"102\"/></cenario>", "não é um CNPJ"},
        {"<cenario><recepcao cnpj=\"11111111000191\" codigo=\"100\"/></cenario>", "codigo='100'"},
        {"<cenario><resultado cnpj=\"11111111000191\" codigo=\"403\"/></cenario>", "codigo='403'"},
        {"<cenario>\n<processamento segundos=\"-1\"/></cenario>", "linha 2"},
        {"<cenario><atraso/></cenario>", "<atraso> desconhecido"},
        {"<outro/>", "<cenario>"},
        {"<cenario>", "XML mal formado"},
    };
    for (const auto& [text, reasonPart] : cases) {
        try {
            parseScenario(text);
            // Reached only when parseScenario returned normally. An exception of another type is
            // not caught here and fails the test through GoogleTest.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ScenarioError& error) {
            EXPECT_NE(std::string(error.what()).find(reasonPart), std::string::npos) << error.what();
        }
    }
}

TEST(Scenario, FindsTheCnpjsOfTheEmitentes) {
    const auto parsed = parseUntrustedXml(testing::exampleBatch());
    // The root node belongs to parsed.doc, so parsed has to stay alive while the node is
    // converted.
    const auto lote = toXmlElement(xmlDocGetRootElement(parsed.doc.get()));
    EXPECT_EQ(emitenteCnpjs(lote), std::vector<std::string>{"11222333000181"});  // two guides, one emitente
}

// Alphanumeric CNPJs, with or without their mask, in the scenario and in the batch alike.
TEST(Scenario, AnAlphanumericCnpjIsACnpjOnEitherSide) {
    // The first CNPJ is masked and in lower case; parsing must drop the punctuation and raise the
    // letters, giving 12ABC34501DE35. conferirCertificado has no codigo here, and the last check
    // shows that it then refuses with 101.
    const auto scenario = parseScenario(
        "<cenario><conferirCertificado/><recepcao cnpj=\"12.abc.345/01de-35\" codigo=\"154\"/>"
        "<resultado cnpj=\"00000000E08G12\" codigo=\"404\"/></cenario>");
    ASSERT_EQ(scenario.receptions.size(), 1u);
    EXPECT_EQ(scenario.receptions[0].cnpj, "12ABC34501DE35");

    XmlElement lote{"TLote_GNRE"};
    auto& guias = lote.add("guias");
    // The first two differ only in case and count as one emitente, so three guides give two CNPJs,
    // in the order of their first appearance.
    for (const char* cnpj : {"00000000E08G12", "00000000e08g12", "11222333000181"}) {
        guias.add("TDadosGNRE").add("contribuinteEmitente").add("identificacao").add("CNPJ", cnpj);
    }
    const auto emitentes = emitenteCnpjs(lote);
    EXPECT_EQ(emitentes, (std::vector<std::string>{"00000000E08G12", "11222333000181"}));
    EXPECT_TRUE(resultFails(scenario, emitentes));

    // The certificate is not the emitente's, but its reception entry decides first: 154, not 101.
    EXPECT_EQ(receptionOutcome(scenario, "12ABC34501DE35", {"00000000E08G12"})->codigo, "154");
    // The certificate check: the certificate's CNPJ is every guide's emitter's, or the batch is refused.
    EXPECT_FALSE(receptionOutcome(scenario, "00000000E08G12", {"00000000E08G12"}));
    // Same certificate as above, but the batch now has a second emitente, 11222333000181. One
    // guide from someone else is enough for the refusal.
    EXPECT_EQ(receptionOutcome(scenario, "00000000E08G12", emitentes)->codigo, "101");
}

}  // namespace
}  // namespace gnre_sim
