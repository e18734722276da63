// The guides a tax clerk would type from each invoice, worked out from the invoice's own values,
// and every batch checked against the GNRE 2.13 schemas and the simulator's state rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <kestrel/nfe_import/batch_xml.h>
#include <kestrel/nfe_import/guide_import.h>
#include <kestrel/testing/shared_material.h>
#include <kestrel/validation/state_rules_input.h>
#include <kestrel/validation/xsd_validation.h>

#include "answers/uf_config_answer.h"
#include "nfe_builder.h"
#include "xml/soap_envelope.h"

namespace kestrel::nfe_import {
namespace {

using testing::NfeBuilder;
using testing::NfeItem;

// Needs the shared NF-e folder, so the tests that call it begin with the skip macro. Binary mode
// hands readInvoice the bytes as stored, with line ends and encoding untouched.
Invoice sample(const std::string& name) {
    std::ifstream in(kestrel::testing::sharedNfeFolder() / "samples" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return readInvoice(bytes.str());
}

// The state's configuration as gnre-sim answers it.
RulesByUf simulatorRules(std::initializer_list<const char*> ufs) {
    // Goes through the XML answer and readStateRules instead of filling the structs by hand, so
    // the tests use rules in the form a parsed answer gives them. A UF not listed has no entry,
    // which the import treats as a state without configuration.
    RulesByUf rules;
    for (const char* uf : ufs) {
        const auto answer =
            gnre_sim::answerEnvelope(gnre_sim::Service::ConfigUF,
                                     gnre_sim::configAnswer({"2", uf, ""}, gnre_sim::builtInStateRules()));
        rules[uf] = validation::readStateRules(answer);
    }
    return rules;
}

// A fixed day keeps the results independent of the clock. The other choices stay at their
// defaults, and tests lean on them: one guide per invoice, the FCP in the same item where the
// state leaves it open, and no guide for an emitter registered in the destination state.
ImportChoices choicesFor(std::string today = "2026-06-15") {
    ImportChoices choices;
    choices.today = std::move(today);
    return choices;
}

// Every batch passes the 2.13 schemas and each state's rules; `knownFault` names the one finding
// expected, a fault of the invoice itself.
void expectValidBatches(const ImportResult& result, const RulesByUf& rules,
                        const std::string& knownFault = {}) {
    if (!kestrel::testing::haveSharedGnreFolder()) {
        return;  // the guides were checked field by field; the schemas are not at hand
    }
    validation::SchemaSource schemas;
    schemas.folder = kestrel::testing::sharedGnreFolder() / "xsd" / "v2.13-2025";
    for (const auto& batch : batchesXml(result.guides, rules)) {
        const auto report = validation::validateMessage(batch, schemas);
        // Counted per batch, and the count must be exactly one: zero would mean that validation no
        // longer notices the invoice's fault, two that it is reported twice. The match is by
        // substring, so a test may pass just the start of the message.
        std::size_t expected = 0;
        for (const auto& finding : report.findings) {
            if (!knownFault.empty() && finding.message.find(knownFault) != std::string::npos) {
                ++expected;
                continue;
            }
            ADD_FAILURE() << finding.message << "\n" << batch;
        }
        EXPECT_EQ(expected, knownFault.empty() ? 0u : 1u) << knownFault;
        // Asserted beside the findings, so that an empty list is not taken as success for a batch
        // that was not well formed or had no schema.
        EXPECT_TRUE(report.wellFormed && report.schema);
        // The guides are read back from the batch's XML, so the state rules are applied to what
        // would be sent and not to the structs it was written from.
        for (const auto& finding : validation::checkStateRules(validation::readBatchGuides(batch), rules)) {
            if (!finding.checked) {
                continue;  // a state without rules in this test
            }
            ADD_FAILURE() << validation::describeRuleFinding(finding) << "\n" << batch;
        }
    }
}

// Keeps the item's order, so comparing with an expected list checks the types, the amounts in
// cents, their order and that nothing extra was added.
std::vector<std::pair<std::string, Cents>> values(const GuideItem& item) {
    std::vector<std::pair<std::string, Cents>> list;
    for (const auto& value : item.valores) {
        list.emplace_back(value.tipo, value.amount);
    }
    return list;
}

// Gives the first entry for the field, whichever invoice it belongs to, so tests with several
// invoices search by number as well. The pointer leads into result.log and holds only while that
// result lives.
const Decision* decisionFor(const ImportResult& result, const std::string& field) {
    for (const auto& d : result.log) {
        if (d.field == field) {
            return &d;
        }
    }
    return nullptr;
}

TEST(GuidesFromSamples, DifalWithFcpToBahiaIsOneGuideOfSixtyReais) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_NFE();
    const auto rules = simulatorRules({"BA"});
    const auto result = importGuides({sample("NFe.xml")}, rules, choicesFor());
    ASSERT_TRUE(result.needed.empty());
    ASSERT_EQ(result.guides.size(), 1u);
    const auto& guide = result.guides.front();
    // SP to BA, final consumer with CPF, not a taxpayer: vICMSUFDest 40.00 and vFCPUFDest 20.00;
    // BA's 100102 takes the FCP in the same item (exigeValorFecp S, left open: the default).
    EXPECT_EQ(guide.ufFavorecida, "BA");
    EXPECT_EQ(guide.emitente.cnpj, "58716523000119");
    EXPECT_EQ(guide.emitente.ie, "");  // no emit/IEST: the SP registration is not sent to BA
    EXPECT_EQ(guide.emitente.razaoSocial, "FIMATEC TEXTIL LTDA");
    // The guide carries the IBGE municipality code without its two state digits: 3550308 in SP
    // (35) becomes 50308. The recipient's code below is cut the same way.
    EXPECT_EQ(guide.emitente.municipio, "50308");
    EXPECT_EQ(guide.emitente.uf, "SP");
    ASSERT_EQ(guide.itens.size(), 1u);
    const auto& item = guide.itens.front();
    EXPECT_EQ(item.receita, "100102");
    // Amounts are whole cents: the DIFAL of 40.00 is tipo 11 with 4000, its FCP of 20.00 is tipo
    // 12 with 2000, and valorGNRE adds them up to 6000.
    EXPECT_EQ(values(item), (std::vector<std::pair<std::string, Cents>>{{"11", 4000}, {"12", 2000}}));
    EXPECT_EQ(guide.valorGNRE(), 6000);
    EXPECT_EQ(item.documentoOrigemTipo, "24");  // BA takes 10 or 24: the key names the invoice alone
    EXPECT_EQ(item.documentoOrigem, "35151258716523000119550010000000011001800826");
    ASSERT_TRUE(item.destinatario);
    EXPECT_EQ(item.destinatario->cpf, "02456422287");
    EXPECT_EQ(item.destinatario->municipio, "24009");
    // choicesFor sets today to 2026-06-15, so a date in 2015 can only come from the invoice: with
    // no due date chosen, the guide falls due, and is paid, on the day of emission.
    EXPECT_EQ(item.dataVencimento, "2015-12-17");
    EXPECT_EQ(guide.dataPagamento, "2015-12-17");
    ASSERT_NE(decisionFor(result, "dataVencimento"), nullptr);
    EXPECT_EQ(decisionFor(result, "dataVencimento")->source, Source::Default);
    EXPECT_EQ(decisionFor(result, "contribuinteEmitente/CNPJ")->origin, "emit/CNPJ");
    // The sample's CPF is fictitious: its check digits are wrong, and validation says so.
    expectValidBatches(result, rules, "CPF do destinatário 02456422287 tem dígitos verificadores errados");
}

TEST(GuidesFromSamples, FcpInItsOwnGuideWhenTheUserAsks) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_NFE();
    const auto rules = simulatorRules({"BA"});
    auto choices = choicesFor();
    choices.fcp = FcpPlacement::Separate;
    const auto result = importGuides({sample("NFe.xml")}, rules, choices);
    ASSERT_EQ(result.guides.size(), 2u);
    EXPECT_EQ(result.guides[0].itens[0].receita, "100102");
    EXPECT_EQ(values(result.guides[0].itens[0]), (std::vector<std::pair<std::string, Cents>>{{"11", 4000}}));
    EXPECT_EQ(result.guides[1].itens[0].receita, "100129");
    // In a guide of its own the FCP is the main value, so it moves from tipo 12 to tipo 11, under
    // receita 100129. The two guides still add up to the 6000 cents of the single one.
    EXPECT_EQ(values(result.guides[1].itens[0]), (std::vector<std::pair<std::string, Cents>>{{"11", 2000}}));
    EXPECT_EQ(result.guides[1].tax, "FCP do DIFAL");
    expectValidBatches(result, rules, "CPF do destinatário 02456422287");
}

TEST(GuidesFromSamples, WithoutTheStateRulesTheNumberNamesTheInvoice) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_NFE();
    const auto result = importGuides({sample("NFe.xml")}, {}, choicesFor());
    ASSERT_EQ(result.guides.size(), 1u);
    // With no rules for BA nothing says that the state takes the access key, so the import falls
    // back to tipo 10 and the plain invoice number. The same sample gave tipo 24 and the key when
    // BA's rules were at hand.
    EXPECT_EQ(result.guides[0].itens[0].documentoOrigemTipo, "10");
    EXPECT_EQ(result.guides[0].itens[0].documentoOrigem, "1");
    EXPECT_EQ(decisionFor(result, "documentoOrigem/tipo")->source, Source::Default);
    // With an empty rules map the state findings come back unchecked and are skipped; the schemas
    // still apply.
    expectValidBatches(result, {}, "CPF do destinatário 02456422287");
}

TEST(GuidesFromSamples, NoGuideIsDueAndTheLogSaysWhy) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_NFE();
    // The first two cases read one file and differ only in withIest. The first must name the IEST
    // although SP's configuration is missing there too; once the user overrides the IEST, the
    // missing configuration becomes the reason.
    const struct {
        const char* file;
        RulesByUf rules;
        bool withIest;
        const char* reason;
    } cases[] = {
        // ES to SP with DIFAL 2.45, but the emitter is registered in SP (IEST) and pays by period.
        {"nfe_4.0.xml", {}, false, "emit/IEST 0914567891113"},
        // Asked for anyway: without SP's configuration, SP collects through its DARE.
        {"nfe_4.0.xml", {}, true, "DARE-SP"},
        // RS to SP, a taxpayer buying for resale (indFinal 0) and no ST.
        {"nfe_layout4_com_prot.xml", simulatorRules({"SP"}), false, "indFinal 0"},
    };
    for (const auto& c : cases) {
        auto choices = choicesFor();
        choices.withIest = c.withIest;
        const auto result = importGuides({sample(c.file)}, c.rules, choices);
        EXPECT_TRUE(result.guides.empty()) << c.file;
        ASSERT_EQ(result.noGuide.size(), 1u) << c.file;
        // Matches a fragment, so the sentence around it may be reworded as long as the cause is
        // still named.
        EXPECT_NE(result.noGuide[0].reason.find(c.reason), std::string::npos) << result.noGuide[0].reason;
    }
}

TEST(GuidesFromSamples, AFaultyRecipientIsReportedNotSent) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_NFE();
    // With SP's configuration and the user asking despite IEST, the recipient's 12-digit CPF
    // cannot go into the guide.
    auto choices = choicesFor();
    choices.withIest = true;
    // Having SP's configuration gets the import past the DARE-SP refusal of the previous test, and
    // withIest past the registration, so that it reaches the recipient's data.
    const auto result = importGuides({sample("nfe_4.0.xml")}, simulatorRules({"SP"}), choices);
    EXPECT_TRUE(result.guides.empty());
    // A guide is due here but cannot be made from the invoice's data, which is reported in needed
    // and not in noGuide. The text quotes the faulty value so that the clerk can find it in the
    // invoice.
    ASSERT_EQ(result.needed.size(), 1u);
    EXPECT_EQ(result.needed[0].field, "contribuinteDestinatario");
    EXPECT_NE(result.needed[0].why.find("014345733812"), std::string::npos);
}

TEST(GuidesFromBuiltInvoices, SubstitutionWithItsFcpNeverMergedWithTheDifal) {
    // RJ: 100099 asks for a product from its list and takes no FCP value; 100129 exists.
    const auto rules = simulatorRules({"RJ"});
    // An item's four strings are its ICMS-ST, the FCP on that, its DIFAL and the FCP on that, in
    // reais. The ST is summed over the items, 100.00 + 50.50 = 15050 cents, while the FCP comes
    // from the first item alone, 2000 cents.
    const auto nfe = NfeBuilder::substitutionToRio({{"100.00", "20.00", "", ""}, {"50.50", "", "", ""}});
    auto choices = choicesFor();
    // Missing data holds back just the guide that needs it, so one result can carry both guides
    // and needed entries. A caller has to look at needed before taking the guides as complete.
    auto first = importGuides({readInvoice(nfe.xml())}, rules, choices);
    ASSERT_EQ(first.needed.size(), 1u);
    EXPECT_EQ(first.needed[0].field, "produto");
    EXPECT_EQ(first.needed[0].uf, "RJ");
    EXPECT_EQ(first.guides.size(), 1u);  // the FCP guide needs no product

    // The answer is stored under the same UF and field that the needed entry named, so an entry
    // tells the caller exactly where its answer belongs.
    choices.byUf["RJ"]["produto"] = "33";
    const auto result = importGuides({readInvoice(nfe.xml())}, rules, choices);
    ASSERT_TRUE(result.needed.empty());
    ASSERT_EQ(result.guides.size(), 2u);
    const auto& st = result.guides[0].itens[0];
    EXPECT_EQ(st.receita, "100099");
    EXPECT_EQ(values(st), (std::vector<std::pair<std::string, Cents>>{{"11", 15050}}));
    EXPECT_EQ(st.produto, "33");
    EXPECT_EQ(st.documentoOrigemTipo, "22");
    // RJ's item also carries the invoice's access key, in extra field 52.
    EXPECT_EQ(st.camposExtras, (std::vector<std::pair<std::string, std::string>>{{"52", nfe.chave}}));
    ASSERT_TRUE(st.destinatario);
    EXPECT_EQ(st.destinatario->ie, "12345678");
    EXPECT_EQ(result.guides[1].itens[0].receita, "100129");
    EXPECT_EQ(values(result.guides[1].itens[0]), (std::vector<std::pair<std::string, Cents>>{{"11", 2000}}));
    // The receita is 100129 for this FCP and for that of a DIFAL alike, so the tax text is what
    // tells the two apart; the DIFAL's reads "FCP do DIFAL".
    EXPECT_EQ(result.guides[1].tax, "FCP do ICMS-ST");
    expectValidBatches(result, rules);
}

TEST(GuidesFromBuiltInvoices, TheStateDecidesWhereTheFcpGoes) {
    auto rules = simulatorRules({"BA"});
    NfeBuilder nfe;
    nfe.items = {{"0.00", "", "30.00", "6.00"}};
    const struct {
        const char* exigeValorFecp;
        FcpPlacement asked;
        std::size_t guides;
    } cases[] = {
        {"O", FcpPlacement::Separate, 1},  // the state wants it in the item, whatever the user asked
        {"N", FcpPlacement::Together, 2},  // the state wants it in its own guide
        {"S", FcpPlacement::Separate, 2},  // left open: the user's choice
        {"S", FcpPlacement::Together, 1},
    };
    for (const auto& c : cases) {
        // rules is shared by the cases, so each one must set exigeValorFecp itself or it would run
        // with the previous case's value.
        for (auto& r : rules["BA"].receitas) {
            if (r.codigo == "100102") {
                r.exigeValorFecp = c.exigeValorFecp;
            }
        }
        auto choices = choicesFor();
        choices.fcp = c.asked;
        const auto result = importGuides({readInvoice(nfe.xml())}, rules, choices);
        ASSERT_EQ(result.guides.size(), c.guides) << c.exigeValorFecp;
        // One guide or two, the sum stays 30.00 + 6.00 = 3600 cents: moving the FCP must neither
        // lose it nor count it twice.
        Cents total = 0;
        for (const auto& guide : result.guides) {
            total += guide.valorGNRE();
        }
        EXPECT_EQ(total, 3600) << c.exigeValorFecp;
    }
}

TEST(GuidesFromBuiltInvoices, AnEmitterRegisteredInTheDestinationSendsItsIestWhenAsked) {
    const auto rules = simulatorRules({"BA"});
    NfeBuilder nfe;
    // The IEST alone marks the emitter as registered in BA. The invoice is imported twice
    // unchanged, first without a guide despite its DIFAL of 10.00 and then with one, so withIest
    // is the only cause of the difference.
    nfe.emitIest = "123456789";
    nfe.items = {{"0.00", "", "10.00", ""}};
    EXPECT_TRUE(importGuides({readInvoice(nfe.xml())}, rules, choicesFor()).guides.empty());
    auto choices = choicesFor();
    choices.withIest = true;
    const auto result = importGuides({readInvoice(nfe.xml())}, rules, choices);
    ASSERT_EQ(result.guides.size(), 1u);
    EXPECT_EQ(result.guides[0].emitente.ie, "123456789");  // never emit/IE, the origin state's
    EXPECT_EQ(decisionFor(result, "contribuinteEmitente/IE")->origin, "emit/IEST");
    expectValidBatches(result, rules);
}

TEST(GuidesFromBuiltInvoices, AnAlphanumericKeyGoesAsTheInvoiceNumber) {
    const auto rules = simulatorRules({"BA"});
    NfeBuilder nfe;
    nfe.emitCnpj = "12ABC34501DE35";
    // The key contains the emitter's CNPJ, so both are set together. Its 44 characters are UF 35
    // and month 2606, the CNPJ, then model 55, series 001, number 000004512, emission type 1, code
    // 00004512 and a check digit.
    nfe.chave =
        "352606"
        "12ABC34501DE35"
        "550010000045121000045129";
    nfe.items = {{"0.00", "", "10.00", ""}};
    const auto result = importGuides({readInvoice(nfe.xml())}, rules, choicesFor());
    ASSERT_EQ(result.guides.size(), 1u);
    EXPECT_EQ(result.guides[0].emitente.cnpj, "12ABC34501DE35");
    // BA takes tipo 10 or 24, and a numeric key would go as 24. A key with letters does not fit
    // there, so the import turns to the number, 4512, without asking the user.
    EXPECT_EQ(result.guides[0].itens[0].documentoOrigemTipo, "10");
    EXPECT_EQ(result.guides[0].itens[0].documentoOrigem, "4512");
    expectValidBatches(result, rules);

    // A state that takes only the key cannot have this invoice's guide under the 2.13 layout.
    auto keyOnly = rules;
    // Taking tipo 10 away removes the fallback used above, so the import must report
    // documentoOrigem as needed instead of sending a type the state does not accept. The change is
    // made on a copy, which leaves rules as the simulator gave them.
    for (auto& r : keyOnly["BA"].receitas) {
        r.tiposDocumentoOrigem = {"24"};
    }
    const auto refused = importGuides({readInvoice(nfe.xml())}, keyOnly, choicesFor());
    EXPECT_TRUE(refused.guides.empty());
    ASSERT_EQ(refused.needed.size(), 1u);
    EXPECT_EQ(refused.needed[0].field, "documentoOrigem");
}

TEST(GuidesFromBuiltInvoices, SeveralInvoicesToTwoStatesAndAReturn) {
    const auto rules = simulatorRules({"BA", "RJ"});
    NfeBuilder toBahia;
    toBahia.items = {{"0.00", "", "10.00", "2.00"}, {"0.00", "", "5.25", "1.00"}};
    // The copies keep toBahia's items and emitter. numbered gives each its own number and key;
    // with a shared key the later ones would count as repeats and make no guide for that reason.
    NfeBuilder toRio = toBahia;
    toRio.numbered("4513");
    toRio.destUf = "RJ";
    toRio.destMun = "3304557";
    NfeBuilder aReturn = toBahia;
    aReturn.numbered("4514");
    aReturn.finNFe = "4";
    const auto result =
        importGuides({readInvoice(toBahia.xml()), readInvoice(toRio.xml()), readInvoice(aReturn.xml())},
                     rules, choicesFor());
    ASSERT_TRUE(result.needed.empty());
    ASSERT_EQ(result.guides.size(), 2u);
    EXPECT_EQ(result.guides[0].ufFavorecida, "BA");
    EXPECT_EQ(result.guides[1].ufFavorecida, "RJ");
    for (const auto& guide : result.guides) {
        // Both invoices have the same two items, added up per tax: 10.00 + 5.25 = 1525 cents of
        // DIFAL and 2.00 + 1.00 = 300 of its FCP.
        EXPECT_EQ(values(guide.itens[0]),
                  (std::vector<std::pair<std::string, Cents>>{{"11", 1525}, {"12", 300}}));
    }
    // finNFe 4 marks a return, which owes no guide although it carries the same DIFAL values as
    // the other two.
    ASSERT_EQ(result.noGuide.size(), 1u);
    EXPECT_EQ(result.noGuide[0].nfe, "4514");
    EXPECT_NE(result.noGuide[0].reason.find("devolução"), std::string::npos);
    expectValidBatches(result, rules);
}

TEST(GuidesFromBuiltInvoices, DueDateFromTheUserOrTheEmission) {
    NfeBuilder nfe;
    nfe.items = {{"0.00", "", "10.00", ""}};
    const auto invoice = readInvoice(nfe.xml());
    const struct {
        DueDate kind;
        const char* fixed;
        const char* expected;
    } cases[] = {{DueDate::Emission, "", "2026-06-15"},
                 {DueDate::Today, "", "2026-07-01"},
                 {DueDate::Fixed, "2026-06-30", "2026-06-30"}};
    for (const auto& c : cases) {
        // Today is set apart from the builder's emission date, 2026-06-15, so that the Emission
        // and Today cases cannot give the same answer by chance.
        auto choices = choicesFor("2026-07-01");
        choices.dueDate = c.kind;
        // This flag decides what the log says. Emission is also what the import uses by default,
        // but once the user has given it the source is UserChoice, where the first test saw
        // Default.
        choices.dueDateGiven = true;
        choices.fixedDate = c.fixed;
        const auto result = importGuides({invoice}, {}, choices);
        ASSERT_EQ(result.guides.size(), 1u);
        EXPECT_EQ(result.guides[0].itens[0].dataVencimento, c.expected);
        EXPECT_EQ(decisionFor(result, "dataVencimento")->source, Source::UserChoice);
    }
}

// readInvoice sees the content and not where it came from, so the name is filled in here; the
// wording of a repeat depends on it.
Invoice read(const NfeBuilder& nfe, const std::string& fileName) {
    Invoice invoice = readInvoice(nfe.xml());
    invoice.fileName = fileName;
    return invoice;
}

TEST(RepeatedInvoices, ASecondCopyOfAKeyMakesNoGuide) {
    const auto rules = simulatorRules({"BA"});
    NfeBuilder difal;  // 10.00 of DIFAL and 2.00 of its FCP to BA
    difal.items = {{"0.00", "", "10.00", "2.00"}};
    NfeBuilder withProtocol = difal;
    withProtocol.withProtocol = true;
    // Copied from difal with its key unchanged, so it is the same invoice with another DIFAL
    // value, whereas other gets a number and a key of its own.
    NfeBuilder altered = difal;
    altered.items = {{"0.00", "", "12.00", "2.00"}};
    NfeBuilder other = difal;
    other.numbered("4522");
    const std::string key = difal.chave;
    const struct {
        const char* shape;
        std::vector<Invoice> invoices;
        Grouping grouping;
        std::size_t items;  // of the one BA guide
        Cents total;
        const char* reason;
    } cases[] = {
        {"the same file twice",
         {read(difal, "A.xml"), read(difal, "A.xml")},
         Grouping::ByInvoice,
         1,
         1200,
         "(arquivo A.xml dado mais de uma vez): nenhuma guia a mais"},
        {"a copy under another name",
         {read(difal, "A.xml"), read(difal, "B.xml")},
         Grouping::ByInvoice,
         1,
         1200,
         "(arquivo B.xml é a mesma de A.xml): nenhuma guia a mais"},
        {"an nfeProc and its bare NFe",
         {read(withProtocol, "proc.xml"), read(difal, "nfe.xml")},
         Grouping::ByInvoice,
         1,
         1200,
         "(arquivo nfe.xml é a mesma de proc.xml): nenhuma guia a mais"},
        {"no file names",
         {readInvoice(difal.xml()), readInvoice(difal.xml())},
         Grouping::ByInvoice,
         1,
         1200,
         "(a 2ª NF-e dada é a mesma da 1ª): nenhuma guia a mais"},
        // Grouped, a copy would otherwise be a second item of the same invoice in one guide.
        {"a copy among invoices grouped by state",
         {read(difal, "A.xml"), read(other, "C.xml"), read(difal, "B.xml")},
         Grouping::ByState,
         2,
         2400,
         "(arquivo B.xml é a mesma de A.xml): nenhuma guia a mais"},
        {"a copy whose values were altered",
         {read(difal, "A.xml"), read(altered, "B.xml")},
         Grouping::ByInvoice,
         1,
         1200,
         "(arquivo B.xml é a mesma de A.xml): nenhuma guia a mais; atenção: as cópias diferem em "
         "vICMSUFDest, e as guias vêm de A.xml; confira qual é a certa"},
    };
    for (const auto& c : cases) {
        auto choices = choicesFor();
        choices.grouping = c.grouping;
        const auto result = importGuides(c.invoices, rules, choices);
        ASSERT_TRUE(result.needed.empty()) << c.shape;
        // A repeat is listed in repeated and nowhere else: it is neither an invoice that owes
        // nothing nor one that waits for an answer.
        EXPECT_TRUE(result.noGuide.empty()) << c.shape;
        ASSERT_EQ(result.guides.size(), 1u) << c.shape;
        EXPECT_EQ(result.guides[0].itens.size(), c.items) << c.shape;
        // Shows which copy was used. The first gives 10.00 + 2.00 = 1200 cents, while the altered
        // one would give 1400. In the grouped case A and C make 2400, and a copy counted again
        // would make 3600.
        EXPECT_EQ(result.guides[0].valorGNRE(), c.total) << c.shape;
        ASSERT_EQ(result.repeated.size(), 1u) << c.shape;
        const std::string expected = "NF-e " + key + " repetida " + c.reason;
        EXPECT_EQ(result.repeated[0].reason, expected) << c.shape;
        EXPECT_EQ(result.repeated[0].nfe, "4512") << c.shape;
        EXPECT_EQ(result.repeated[0].uf, "BA") << c.shape;
        // The log has to carry the same sentence as the repeated entry, in the origin of one of
        // its decisions.
        EXPECT_TRUE(std::any_of(result.log.begin(), result.log.end(), [&](const Decision& d) {
            return d.origin == expected;
        })) << c.shape;
        expectValidBatches(result, rules);
    }
}

TEST(Batches, SplitAtTheStateLimitAndNumberEachGuideFromOne) {
    auto rules = simulatorRules({"BA"});
    // Five guides with two to a batch make batches of 2, 2 and 1.
    rules["BA"].qtdMaximas.guiasPorLote = 2;
    std::vector<Invoice> invoices;
    for (const char* numero : {"4531", "4532", "4533", "4534", "4535"}) {
        NfeBuilder nfe;
        nfe.numbered(numero);
        nfe.items = {{"0.00", "", "10.00", ""}};
        invoices.push_back(readInvoice(nfe.xml()));
    }
    const auto result = importGuides(invoices, rules, choicesFor());
    ASSERT_EQ(result.guides.size(), 5u);
    const auto batches = batchesXml(result.guides, rules);
    ASSERT_EQ(batches.size(), 3u);
    // The second batch holds the third and fourth guides, numbered 1 and 2 again. The last holds
    // the fifth alone, as number 1, so a 2 must not appear in it.
    EXPECT_NE(batches[1].find("<identificadorGuia>2</identificadorGuia>"), std::string::npos);
    EXPECT_EQ(batches[2].find("<identificadorGuia>2</identificadorGuia>"), std::string::npos);
    // An empty map leaves the lowered limit out of this call and limits the check to the schemas.
    expectValidBatches(result, {});
}

// Three DIFAL invoices of one emitter on one day: two to BA, one to RJ.
std::vector<Invoice> twoToBahiaOneToRio() {
    std::vector<Invoice> invoices;
    // Emitter and emission date stay at the builder's values, which lets the two BA sales share a
    // guide. With their FCP the sales come to 12.00, 6.25 and 7.00.
    const struct {
        const char *numero, *uf, *mun, *difal, *fcp;
    } sales[] = {{"4521", "BA", "2927408", "10.00", "2.00"},
                 {"4522", "BA", "2927408", "5.25", "1.00"},
                 {"4523", "RJ", "3304557", "7.00", ""}};
    for (const auto& sale : sales) {
        NfeBuilder nfe;
        nfe.numbered(sale.numero);
        nfe.destUf = sale.uf;
        nfe.destMun = sale.mun;
        nfe.items = {{"0.00", "", sale.difal, sale.fcp}};
        invoices.push_back(readInvoice(nfe.xml()));
    }
    return invoices;
}

ImportChoices groupedBy(const std::map<std::string, std::string>& byBahia = {}) {
    auto choices = choicesFor();
    choices.grouping = Grouping::ByState;
    // byBahia holds answers for BA, under a field name such as "tipoGnre" or with the receita in
    // front, "100102.tipoGnre". When it is empty, byUf gets no BA entry at all.
    if (!byBahia.empty()) {
        choices.byUf["BA"] = byBahia;
    }
    return choices;
}

TEST(GuidesGroupedByState, TwoInvoicesToOneStateShareAGuideOfSeveralDocuments) {
    const auto rules = simulatorRules({"BA", "RJ"});
    const auto result = importGuides(twoToBahiaOneToRio(), rules, groupedBy());
    ASSERT_TRUE(result.needed.empty());
    ASSERT_EQ(result.guides.size(), 2u);
    const auto& bahia = result.guides[0];
    EXPECT_EQ(bahia.ufFavorecida, "BA");
    // Tipo 1 is the guide of several documents. RJ's invoice has no partner in its state, so
    // grouping leaves it a simple guide of tipo 0.
    EXPECT_EQ(bahia.tipoGnre, "1");
    ASSERT_EQ(bahia.itens.size(), 2u);
    // Each item is one invoice, named by its own key (BA takes 10 or 24), with its own values.
    EXPECT_EQ(bahia.itens[0].documentoOrigem, "35260611222333000181550010000045211000045127");
    EXPECT_EQ(bahia.itens[1].documentoOrigem, "35260611222333000181550010000045221000045124");
    EXPECT_EQ(values(bahia.itens[0]),
              (std::vector<std::pair<std::string, Cents>>{{"11", 1000}, {"12", 200}}));
    EXPECT_EQ(values(bahia.itens[1]), (std::vector<std::pair<std::string, Cents>>{{"11", 525}, {"12", 100}}));
    // Sums both items with their FCP: 1000 + 200 + 525 + 100.
    EXPECT_EQ(bahia.valorGNRE(), 1825);
    EXPECT_EQ(bahia.invoiceNumbers(), "4521, 4522");
    const auto& rio = result.guides[1];
    EXPECT_EQ(rio.tipoGnre, "0");  // alone in its state
    EXPECT_EQ(rio.invoiceNumbers(), "4523");
    // decisionFor looks at the field alone and would stop at the first tipoGnre in the log, so the
    // search names the invoice too.
    const auto grouped = std::find_if(result.log.begin(), result.log.end(), [](const Decision& d) {
        return d.nfe == "4521" && d.field == "tipoGnre";
    });
    ASSERT_NE(grouped, result.log.end());
    EXPECT_EQ(grouped->source, Source::StateRule);
    EXPECT_NE(grouped->origin.find("tiposGnre 0, 1, 2"), std::string::npos) << grouped->origin;
    // One valorGNRE per guide that goes out, and each grouped invoice's part named as such.
    std::vector<std::pair<std::string, std::string>> totals, parts;
    // The order of the log counts in these lists. A shared guide logs its total under both
    // numbers, 12.00 + 6.25 = 18.25, and the invoices' shares go under another field name so that
    // adding up the valorGNRE entries does not count them twice.
    for (const auto& d : result.log) {
        if (d.field == "valorGNRE") {
            totals.emplace_back(d.nfe, d.value);
        } else if (d.field == "parte da NF-e") {
            parts.emplace_back(d.nfe, d.value);
        }
    }
    EXPECT_EQ(totals,
              (std::vector<std::pair<std::string, std::string>>{{"4521, 4522", "18.25"}, {"4523", "7.00"}}));
    EXPECT_EQ(parts, (std::vector<std::pair<std::string, std::string>>{{"4521", "12.00"}, {"4522", "6.25"}}));
    expectValidBatches(result, rules);
}

TEST(GuidesGroupedByState, WhatKeepsTheInvoicesApart) {
    auto onlySimple = simulatorRules({"BA", "RJ"});
    onlySimple["BA"].tiposGnreDaUF = {"0", "2"};
    auto silent = simulatorRules({"BA", "RJ"});
    silent["BA"].tiposGnreDaUF.clear();
    // The receitas carry lists of their own, so emptying the state's list alone would still leave
    // an answer to the question of tipo 1.
    for (auto& r : silent["BA"].receitas) {
        r.tiposGnre.clear();
    }
    auto twoPerGuide = simulatorRules({"BA", "RJ"});
    // Allows one item to a guide. Tipo 1 remains accepted, so the logged reason still quotes the
    // state's types, 0, 1, 2, and it is the item limit that makes two guides.
    twoPerGuide["BA"].qtdMaximas.itensPorGuia = 1;
    const struct {
        const char* name;
        RulesByUf rules;
        std::map<std::string, std::string> choice;
        std::size_t bahiaGuides;
        Source source;
        const char* why;
    } cases[] = {
        {"the state takes no tipo 1", onlySimple, {}, 2, Source::StateRule, "tiposGnreDaUF 0, 2"},
        {"the answer does not say", silent, {}, 2, Source::Default, "não diz que tipos de guia aceita"},
        {"no answer at all", {}, {}, 2, Source::Default, "sem configuração da UF BA"},
        {"no answer, the user groups", {}, {{"tipoGnre", "1"}}, 1, Source::UserChoice, "BA:tipoGnre=1"},
        {"the user keeps them apart",
         silent,
         {{"100102.tipoGnre", "0"}},
         2,
         Source::UserChoice,
         "BA:tipoGnre=0"},
        {"one item per guide", twoPerGuide, {}, 2, Source::StateRule, "tiposGnre 0, 1, 2"},
    };
    for (const auto& c : cases) {
        const auto result = importGuides(twoToBahiaOneToRio(), c.rules, groupedBy(c.choice));
        ASSERT_TRUE(result.needed.empty()) << c.name;
        // Counts BA's guides alone, since the RJ invoice makes its own guide whatever BA's rules
        // say.
        const auto bahia = std::count_if(result.guides.begin(), result.guides.end(),
                                         [](const ImportedGuide& g) { return g.ufFavorecida == "BA"; });
        EXPECT_EQ(static_cast<std::size_t>(bahia), c.bahiaGuides) << c.name;
        // Looks at 4522, the second BA invoice, whose tipoGnre entry must name both the source and
        // the reason of the decision.
        const auto decided = std::find_if(result.log.begin(), result.log.end(), [](const Decision& d) {
            return d.nfe == "4522" && d.field == "tipoGnre";
        });
        ASSERT_NE(decided, result.log.end()) << c.name;
        EXPECT_EQ(decided->source, c.source) << c.name;
        EXPECT_NE(decided->origin.find(c.why), std::string::npos) << c.name << ": " << decided->origin;
        expectValidBatches(result, c.rules);
    }
}

TEST(GuidesGroupedByState, AnotherPaymentDateMakesAnotherGuide) {
    const auto rules = simulatorRules({"BA", "RJ"});
    auto invoices = twoToBahiaOneToRio();
    invoices[1].dataEmissao = "2026-06-16";  // due and paid on its own emission date, by default
    const auto apart = importGuides(invoices, rules, groupedBy());
    // With different payment dates the two BA invoices no longer fit one guide, so each makes its
    // own, and RJ's is the third.
    EXPECT_EQ(apart.guides.size(), 3u);
    EXPECT_TRUE(std::any_of(apart.log.begin(), apart.log.end(), [](const Decision& d) {
        return d.origin.find("outra data de pagamento") != std::string::npos;
    }));
    auto sameDate = groupedBy();
    // A fixed due date replaces the emission date of both invoices, so their payment dates agree
    // again and they share one guide of two items.
    sameDate.dueDate = DueDate::Fixed;
    sameDate.dueDateGiven = true;
    sameDate.fixedDate = "2026-06-16";
    const auto together = importGuides(invoices, rules, sameDate);
    ASSERT_EQ(together.guides.size(), 2u);
    EXPECT_EQ(together.guides[0].itens.size(), 2u);
    expectValidBatches(together, rules);
}

TEST(Batches, SplitAtTheStateItemLimitToo) {
    auto rules = simulatorRules({"BA", "RJ"});
    // The limit counts items, not guides: BA's guide already uses both places, so RJ's single item
    // has to open a second batch although the first holds just one guide.
    rules["BA"].qtdMaximas.itensPorLote = 2;
    const auto result = importGuides(twoToBahiaOneToRio(), rules, groupedBy());
    ASSERT_EQ(result.guides.size(), 2u);
    const auto batches = batchesXml(result.guides, rules);
    ASSERT_EQ(batches.size(), 2u);  // the BA guide's two items fill the first batch
    // Checks the order as well: the guide of several documents comes first, and RJ's goes into the
    // batch after it.
    EXPECT_NE(batches[0].find("<tipoGnre>1</tipoGnre>"), std::string::npos);
    EXPECT_NE(batches[1].find("<ufFavorecida>RJ</ufFavorecida>"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::nfe_import
