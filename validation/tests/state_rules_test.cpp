/*
 * Runs the state rule checks from XML text to findings: a batch is read into guides and compared
 * with the RJ configuration read from a shared sample. Many cases start from one compliant guide
 * and replace a single piece of its text, so a finding can be traced to that change. The fixture
 * keeps the rules by state in rules_, and a test that needs other rules alters that copy before
 * checking. When the shared files are absent the fixture's tests are skipped.
 */
#include "kestrel/validation/state_rules.h"

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include "kestrel/validation/state_rules_input.h"
#include "shared_files.h"

namespace kestrel::validation {
namespace {

using testing::sharedSample;

// One guide for RJ, receita 100099, with everything the sample configuration asks for.
const std::string kCompliantGuide = R"(<TDadosGNRE versao="2.00">
      <ufFavorecida>RJ</ufFavorecida>
      <tipoGnre>0</tipoGnre>
      <contribuinteEmitente><identificacao><CNPJ>11222333000181</CNPJ></identificacao></contribuinteEmitente>
      <itensGNRE>
        <item>
          <receita>100099</receita>
          <detalhamentoReceita>000001</detalhamentoReceita>
          <documentoOrigem tipo="10">4512</documentoOrigem>
          <produto>33</produto>
          <referencia><periodo>0</periodo><mes>06</mes><ano>2026</ano></referencia>
          <dataVencimento>2026-06-30</dataVencimento>
          <valor tipo="11">150.00</valor>
          <contribuinteDestinatario><identificacao><CNPJ>44555666000122</CNPJ></identificacao></contribuinteDestinatario>
          <camposExtras>
            <campoExtra><codigo>52</codigo><valor>35260611222333000181550010000045121000045128</valor></campoExtra>
            <campoExtra><codigo>7</codigo><valor>1500.50</valor></campoExtra>
          </camposExtras>
        </item>
      </itensGNRE>
      <dataPagamento>2026-06-30</dataPagamento>
    </TDadosGNRE>)";

std::string batchOf(const std::string& guides) {
    return "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><guias>\n    " + guides +
           "\n</guias></TLote_GNRE>";
}

// Replaces the first occurrence and leaves any others alone. A text that is not found is recorded
// as a failure, because the case would otherwise run on the unchanged guide without anyone
// noticing.
std::string edited(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class StateRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from the function it is written in, so the macro has to stand
        // directly in SetUp. A skip there also keeps the test body from running, and so from using
        // an empty rules_.
        KESTREL_REQUIRE_SHARED_FILES();
        const auto rj = readStateRules(kestrel::testing::readFile(
            sharedSample("constructed_resp_TConfigUf_450_RJ_receitas_aceitaPgPix_qtdMaximas_v213only.xml")));
        rules_[rj.uf] = rj;
    }
    // Takes guides without the batch around them; several can be passed by joining their texts,
    // and they are numbered in that order.
    std::vector<RuleFinding> check(const std::string& guides) const {
        return checkStateRules(readBatchGuides(batchOf(guides)), rules_);
    }
    std::map<std::string, StateRules> rules_;
};

TEST_F(StateRulesTest, AGuideWithEverythingTheStateAsksForPasses) {
    EXPECT_EQ(rules_.at("RJ").receitas.size(), 3u);
    const auto findings = check(kCompliantGuide);
    // Each finding becomes a failure with its own description, which says more than a bare check
    // for an empty list.
    for (const auto& finding : findings) {
        ADD_FAILURE() << describeRuleFinding(finding);
    }
}

TEST_F(StateRulesTest, EachMissingOrWrongFieldNamesTheGuideTheFieldAndTheRule) {
    struct Case {
        std::string from, to, field, rule;
    };
    // `field` is where the problem lies in the guide and `rule` is the configuration element that
    // was broken, so one field can appear under two rules: detalhamentoReceita left out breaks
    // exigeDetalhamentoReceita, while 000009 breaks the list detalhamentosReceita. A date written
    // 30/06/2026 falls under the same rule as a missing one. Turning extra field 7 into 99 gives a
    // finding for 99 alone, so the sample does not require 7, while removing 52 is an error.
    const Case cases[] = {
        {"<detalhamentoReceita>000001</detalhamentoReceita>", "", "detalhamentoReceita",
         "exigeDetalhamentoReceita"},
        {"<detalhamentoReceita>000001<", "<detalhamentoReceita>000009<", "detalhamentoReceita",
         "detalhamentosReceita"},
        {"<produto>33</produto>", "", "produto", "exigeProduto"},
        {"<documentoOrigem tipo=\"10\">4512</documentoOrigem>", "", "documentoOrigem",
         "exigeDocumentoOrigem"},
        {"tipo=\"10\"", "tipo=\"24\"", "documentoOrigem/@tipo", "tiposDocumentosOrigem"},
        {"<periodo>0</periodo>", "", "referencia/periodo", "exigePeriodoApuracao"},
        {"<dataVencimento>2026-06-30</dataVencimento>", "", "dataVencimento", "exigeDataVencimento"},
        {"<dataVencimento>2026-06-30<", "<dataVencimento>30/06/2026<", "dataVencimento",
         "exigeDataVencimento"},
        {"<valor tipo=\"11\">", "<valor tipo=\"21\">", "valor", "valorExigido"},
        {"<contribuinteDestinatario><identificacao><CNPJ>44555666000122</CNPJ></identificacao></"
         "contribuinteDestinatario>",
         "", "contribuinteDestinatario", "exigeContribuinteDestinatario"},
        {"<campoExtra><codigo>52</codigo><valor>35260611222333000181550010000045121000045128</valor></"
         "campoExtra>",
         "", "camposExtras/campoExtra[codigo=52]", "camposAdicionais"},
        {"<valor>1500.50</valor>", "<valor>1500.505</valor>", "camposExtras/campoExtra[codigo=7]",
         "camposAdicionais"},
        {"<valor>1500.50</valor>", "<valor>12345678901</valor>", "camposExtras/campoExtra[codigo=7]",
         "camposAdicionais"},
        {"<codigo>7</codigo>", "<codigo>99</codigo>", "camposExtras/campoExtra[codigo=99]",
         "camposAdicionais"},
        {"<dataPagamento>2026-06-30</dataPagamento>", "", "dataPagamento", "exigeDataPagamento"},
        {"<receita>100099</receita>", "<receita>999999</receita>", "receita", "receitas"},
    };
    for (const auto& c : cases) {
        const auto findings = check(edited(kCompliantGuide, c.from, c.to));
        // Exactly one finding is part of the expectation: a fault must not set off others. An
        // unknown receita, for example, is reported once and not again for the fields whose rules
        // it would have supplied.
        ASSERT_EQ(findings.size(), 1u) << c.from << " -> " << c.to;
        const auto& finding = findings[0];
        SCOPED_TRACE(describeRuleFinding(finding));
        EXPECT_TRUE(finding.checked);
        EXPECT_EQ(finding.guide, 1);
        // This holds for dataPagamento too. The field belongs to the guide, but the demand comes
        // from the revenue of an item, so the finding names that item.
        EXPECT_EQ(finding.item, 1);
        EXPECT_EQ(finding.uf, "RJ");
        EXPECT_EQ(finding.field, c.field);
        EXPECT_EQ(finding.rule, c.rule);
        EXPECT_GT(finding.line, 0);
    }
}

TEST_F(StateRulesTest, TheDescriptionReadsAsOneLine) {
    const auto findings = check(edited(kCompliantGuide, "<produto>33</produto>", ""));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(
        describeRuleFinding(findings[0]),
        "guia 1 (RJ, receita 100099), item 1, linha 7, campo produto [exigeProduto]: a UF exige este campo e "
        "ele não foi informado");
}

TEST_F(StateRulesTest, GuidesWithoutRulesAreNotedNotFailed) {
    // The copy differs in its state alone, and rules_ has no entry for BA. The guide for RJ beside
    // it is still checked and passes.
    const auto other = edited(kCompliantGuide, "<ufFavorecida>RJ<", "<ufFavorecida>BA<");
    const auto findings = check(kCompliantGuide + other);
    ASSERT_EQ(findings.size(), 1u);
    // checked is false when no rules could be applied, which sets this note apart from a broken
    // rule.
    EXPECT_FALSE(findings[0].checked);
    EXPECT_EQ(findings[0].guide, 2);
    EXPECT_NE(findings[0].message.find("sem configuração da UF BA"), std::string::npos);
}

TEST_F(StateRulesTest, TheKindsOfGuideTheStateAndTheRevenueAccept) {
    // 100099 of the sample takes tipoGnre 0 and 1.
    auto findings = check(edited(kCompliantGuide, "<tipoGnre>0<", "<tipoGnre>2<"));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].field, "tipoGnre");
    EXPECT_EQ(findings[0].rule, "tiposGnre");
    EXPECT_EQ(findings[0].item, 1);

    rules_["RJ"].tiposGnreDaUF = {"0"};
    findings = check(edited(kCompliantGuide, "<tipoGnre>0<", "<tipoGnre>1<"));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(describeRuleFinding(findings[0]),
              "guia 1 (RJ), linha 2, campo tipoGnre [tiposGnreDaUF]: a UF não aceita guias do tipo '1' "
              "(aceitos: 0)");
}

TEST_F(StateRulesTest, TheLimitsOfABatchAsTheStateGivesThem) {
    const auto& limits = rules_.at("RJ").qtdMaximas;
    EXPECT_EQ(limits.guiasPorLote, 50);
    EXPECT_EQ(limits.itensPorGuia, 10);
    EXPECT_EQ(limits.itensPorLote, 100);

    const auto itemStart = kCompliantGuide.find("<item>");
    // The 7 is the length of "</item>", so the text cut out includes the closing tag.
    const auto itemEnd = kCompliantGuide.find("</item>") + 7;
    const auto item = kCompliantGuide.substr(itemStart, itemEnd - itemStart);
    std::string tenItems;
    for (int i = 0; i < 10; ++i) {
        tenItems += item;
    }
    // Swaps the guide's one item for the given run of items and leaves the rest of the guide
    // compliant.
    const auto withItems = [&](const std::string& items) { return edited(kCompliantGuide, item, items); };
    struct Case {
        std::string batch;
        std::vector<std::string> rules;
    };
    std::string elevenGuides, fiftyOneGuides;
    for (int i = 0; i < 11; ++i) {
        elevenGuides += withItems(tenItems);
    }
    for (int i = 0; i < 51; ++i) {
        fiftyOneGuides += kCompliantGuide;
    }
    // Each batch goes over one limit at most: eleven items in a single guide pass 10 per guide but
    // not 100 per batch, and 51 guides of one item each pass 50 guides but not 100 items. The
    // first case has exactly ten items and shows that the limit itself is allowed.
    const Case cases[] = {
        {withItems(tenItems), {}},
        {withItems(tenItems + item), {"qtdMaximas/itensPorGuia"}},
        {elevenGuides, {"qtdMaximas/itensPorLote"}},  // 110 items, none over 10 per guide
        {fiftyOneGuides, {"qtdMaximas/guiasPorLote"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> rules;
        for (const auto& finding : check(c.batch)) {
            rules.push_back(finding.rule);
        }
        EXPECT_EQ(rules, c.rules);
    }
    const auto findings = check(fiftyOneGuides);
    ASSERT_EQ(findings.size(), 1u);
    // A finding about the whole batch has no guide number, item or line, so its description opens
    // with the batch and the state.
    EXPECT_EQ(describeRuleFinding(findings[0]),
              "lote (RJ) [qtdMaximas/guiasPorLote]: o lote tem 51 guias; a UF RJ aceita até 50 por lote");
}

TEST_F(StateRulesTest, TheEmittersAddressWhereTheStateRequiresItOfThatKindOfEmitter) {
    rules_["RJ"].enderecoObr = AddressRequirement{true, false};  // of emitters by CPF only
    const std::string byCnpj = "<identificacao><CNPJ>11222333000181</CNPJ></identificacao>";
    const auto byCpf =
        edited(kCompliantGuide, byCnpj, "<identificacao><CPF>12345678909</CPF></identificacao>");
    // The compliant guide has no address, but its emitter is identified by CNPJ, which this
    // requirement leaves out.
    EXPECT_TRUE(check(kCompliantGuide).empty());

    std::vector<std::string> fields;
    for (const auto& finding : check(byCpf)) {
        EXPECT_EQ(finding.rule, "enderecoObr/emitCpf");
        fields.push_back(finding.field);
    }
    // The three parts are reported one by one and in this order, so whoever corrects the guide
    // sees everything that is missing at once.
    EXPECT_EQ(fields,
              (std::vector<std::string>{"contribuinteEmitente/endereco", "contribuinteEmitente/municipio",
                                        "contribuinteEmitente/uf"}));
    // The address parts go beside identificacao, inside contribuinteEmitente, and each has text,
    // since an empty element would count as missing.
    const auto withAddress = edited(byCpf, "</identificacao></contribuinteEmitente>",
                                    "</identificacao><razaoSocial>Ana</razaoSocial><endereco>Rua A, "
                                    "1</endereco><municipio>04557</municipio>"
                                    "<uf>RJ</uf></contribuinteEmitente>");
    EXPECT_TRUE(check(withAddress).empty());
}

TEST_F(StateRulesTest, AConfigurationOfManual217BringsItsAddressRequirement) {
    auto answer = kestrel::testing::readFile(
        sharedSample("constructed_resp_TConfigUf_450_RJ_receitas_aceitaPgPix_qtdMaximas_v213only.xml"));
    // The requirement is added just before the closing tag of the sample, so the rest of the
    // configuration is read as it stands.
    answer = edited(answer, "</TConfigUf>",
                    "<enderecoObr><emitCpf>S</emitCpf><emitCnpj>N</emitCnpj></enderecoObr></TConfigUf>");
    const auto rules = readStateRules(answer);
    // Stops the test here when the value is unset, because the lines below dereference it.
    ASSERT_TRUE(rules.enderecoObr.has_value());
    EXPECT_TRUE(rules.enderecoObr->emitCpf);
    EXPECT_FALSE(rules.enderecoObr->emitCnpj);
    EXPECT_FALSE(rules_.at("RJ").enderecoObr.has_value());  // the 2.13 answer asks for no address
    EXPECT_EQ(rules.tiposGnreDaUF, (std::vector<std::string>{"0", "1", "2"}));
    // Both levels use lists of tipoGnre elements, and the two must not be mixed: the state accepts
    // 0, 1 and 2, while its second revenue accepts 0 and 2.
    EXPECT_EQ(rules.receitas.at(1).tiposGnre, (std::vector<std::string>{"0", "2"}));
}

TEST_F(StateRulesTest, ARefusedConfigurationAnswerIsNoRuleSet) {
    // This answer is well formed and has the right root, but its code is not 450, so the reader
    // must throw and not return an empty rule set.
    EXPECT_THROW(readStateRules(kestrel::testing::readFile(
                     sharedSample("constructed_resp_TConfigUf_453_uf_nao_cadastrada.xml"))),
                 RulesInputError);
    // The two ways a batch can fail: a GNRE document with another root, and a text that breaks off
    // inside its first tag and never parses.
    EXPECT_THROW(readBatchGuides("<TConfigUf xmlns=\"http://www.gnre.pe.gov.br\"/>"), RulesInputError);
    EXPECT_THROW(readBatchGuides("<TLote_GNRE"), RulesInputError);
}

}  // namespace
}  // namespace kestrel::validation
