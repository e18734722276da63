/*
 * Checks the answers the simulator builds for its three services, along with the amount, checksum
 * and PIX helpers beneath them. Most tests build a small XmlElement tree or take the shared
 * example batch, call one answer function and look at the resulting tree; others wrap it with
 * answerEnvelope and validate it against the GNRE schemas. Tests that need those schemas skip
 * themselves first when the shared material is absent. The batch's reception time is fixed, so
 * expected dates and numbers do not depend on the day of the run.
 */
#include "answers/answers.h"

#include <gtest/gtest.h>
#include <kestrel/testing/shared_material.h>

#include <algorithm>
#include <cstdio>

#include "answers/guide_result.h"
#include "answers/uf_config_answer.h"
#include "tables/guide_amount.h"
#include "tables/payment_codes.h"
#include "tables/pix_payload.h"
#include "tables/uf_config_table.h"
#include "test_support.h"
#include "xml/soap_envelope.h"

namespace gnre_sim {
namespace {

using testing::answerSchemaProblem;
using testing::countOf;
using testing::payloadOf;
using testing::textOf;

// The instant is 20:26:40 UTC, far enough from midnight that Brazilian local time falls on the
// same date.
const Clock::time_point kReceived = Clock::from_time_t(1'780'000'000);  // 2026-05-28

XmlElement exampleLote() {
    const auto parsed = parseUntrustedXml(testing::exampleBatch());
    return toXmlElement(xmlDocGetRootElement(parsed.doc.get()));
}

StoredBatch exampleBatch() {
    return {"2600000007", "2", kReceived, exampleLote()};
}

// Keeps document order, so comparing its result checks the sequence of the elements as well as
// their presence.
std::vector<std::string> childNames(const XmlElement& element) {
    std::vector<std::string> names;
    for (const auto& child : element.children) {
        names.push_back(child.name);
    }
    return names;
}

TEST(BatchReceipt, AcceptedAndRefusedReceiptsFollowTheReceiptSchema) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    // The two calls cover both shapes of the answer: an accepted batch with receipt details, and a
    // refused one without them but with an extra text of 400 characters, long enough to force the
    // cut checked below.
    const auto accepted = batchReceipt("2", status::kBatchReceived,
                                       ReceiptDetails{"2600000007", "2026-05-28 10:00:00", 0, std::nullopt});
    const auto refused = batchReceipt("1", status::kBatchSchemaFailure, std::nullopt, std::string(400, 'x'));

    EXPECT_EQ(
        answerSchemaProblem(answerEnvelope(Service::LoteRecepcao, accepted), "lote_gnre_recibo_v1.00.xsd"),
        std::nullopt);
    EXPECT_EQ(
        answerSchemaProblem(answerEnvelope(Service::LoteRecepcao, refused), "lote_gnre_recibo_v1.00.xsd"),
        std::nullopt);
    EXPECT_EQ(refused.child("recibo"), nullptr);
    const auto descricao = refused.child("situacaoRecepcao")->childText("descricao");
    const auto characters = std::count_if(descricao.begin(), descricao.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so skipping them counts characters: é
        // is the two bytes C3 A9 and counts once. Counting bytes would give too high a number for
        // accented text.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    EXPECT_EQ(characters, 255);  // cut to the layout's limit, in characters
}

// The result is of today's layout: its guides carry qrcodePayload, which 2.05 lacks.
TEST(BatchResult, ProcessedBatchHasOneValidResultGuidePerGuideSent) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto envelope = answerEnvelope(
        Service::ResultadoLote, processedBatchResult("2", {"26000000000007", "2", kReceived, exampleLote()}));

    EXPECT_EQ(answerSchemaProblem(envelope, "lote_gnre_result_v2.00.xsd"), std::nullopt);
    const auto answer = payloadOf(envelope);
    EXPECT_EQ(textOf(answer.payload, "codigo"), "402");
    EXPECT_EQ(textOf(answer.payload, "numeroRecibo"), "26000000000007");
    EXPECT_EQ(countOf(answer.payload, "guia"), 2);
    EXPECT_EQ(countOf(answer.payload, "situacaoGuia"), 2);
    // The accents must survive being wrapped in the envelope and read back.
    EXPECT_EQ(textOf(answer.payload, "razaoSocial"), "Comércio de Peças Exemplo Ltda");
}

// Field 54 of a BR Code: walks the top-level fields (ID, two-digit length, value).
std::string brCodeField(const std::string& payload, std::string_view id) {
    // In 5303986 the ID is 53, the length 03 and the value 986, so the walk moves on by 4 + 3 = 7.
    // Field 26 holds fields of its own; it is jumped over as a whole, so an ID inside it is not
    // taken for a top-level one.
    for (std::size_t at = 0; at + 4 <= payload.size();) {
        const auto length = static_cast<std::size_t>(std::stoi(payload.substr(at + 2, 2)));
        if (payload.compare(at, 2, id) == 0) {
            return payload.substr(at + 4, length);
        }
        at += 4 + length;
    }
    // A missing field gives a text that equals no expected value, so the failed comparison names
    // the field.
    return "(no field " + std::string(id) + ")";
}

TEST(BatchResult, GuidesOfRevenuesTheStateTakesByPixCarryAPayloadWithItsAmountAndChecksum) {
    const auto result = processedBatchResult("2", exampleBatch());
    const auto guias = result.child("resultado")->childrenNamed("guia");
    ASSERT_EQ(guias.size(), 2u);
    for (const auto* guia : guias) {
        const auto payload = guia->childText("qrcodePayload");
        ASSERT_FALSE(payload.empty()) << guia->childText("ufFavorecida");
        EXPECT_GE(payload.size(), 100u);  // the layout's bounds
        EXPECT_LE(payload.size(), 512u);
        // Reads as two fields: 00 with the value 01, then 01 with the value 12.
        EXPECT_TRUE(payload.starts_with("000201010212")) << payload;
        EXPECT_EQ(brCodeField(payload, "54"), guia->childText("valorGNRE")) << payload;
        EXPECT_EQ(brCodeField(payload, "53"), "986");
        EXPECT_NE(brCodeField(payload, "26").find("br.gov.bcb.pix"), std::string::npos);
        // Four hexadecimal digits and the terminating null.
        char crc[5];
        // The checksum covers its own field's ID and length, 6304, but not its four digits;
        // cutting off more than 4 characters here would give another result. Comparing the last 8
        // characters also proves that this field closes the payload.
        std::snprintf(crc, sizeof crc, "%04X", crc16CcittFalse(payload.substr(0, payload.size() - 4)));
        EXPECT_EQ(payload.substr(payload.size() - 8), std::string("6304") + crc);
    }
    // 100048 is a courier revenue in AL: paid at the counter, no PIX.
    XmlElement lote{"TLote_GNRE"};
    auto& guide = lote.add("guias").add("TDadosGNRE");
    guide.addAttribute("versao", "2.00");
    guide.add("ufFavorecida", "AL");
    guide.add("tipoGnre", "0");
    auto& item = guide.add("itensGNRE").add("item");
    item.add("receita", "100048");
    item.add("valor", "10.00").addAttribute("tipo", "21");
    const auto courier = processedBatchResult("2", {"2600000009", "2", kReceived, lote});
    // The element must be absent altogether; an empty one would fail here.
    EXPECT_EQ(courier.child("resultado")->child("guia")->child("qrcodePayload"), nullptr);
}

TEST(PixPayload, Crc16IsCcittFalse) {
    EXPECT_EQ(crc16CcittFalse("123456789"), 0x29B1);  // the algorithm's published check value
    // Without input the register keeps its starting value, which also shows that nothing is XORed
    // in at the end.
    EXPECT_EQ(crc16CcittFalse(""), 0xFFFF);
}

TEST(BatchResult, ResultGuideCarriesTheGuideDataAndItsPaymentData) {
    const auto lote = exampleLote();
    const auto& second = lote.child("guias")->children.at(1);  // sent without valorGNRE

    const auto guia = resultGuide(second, {"2600000007", 2, "2026-05-28"});

    EXPECT_EQ(guia.attribute("versao"), "2.00");
    EXPECT_EQ(guia.childText("situacaoGuia"), "0");
    // The computed valorGNRE has to land right after itensGNRE, not at the end. There is no
    // qrcodePayload in this list, although the test above finds one in both guides of the same
    // batch: there the result came from processedBatchResult, while resultGuide is called directly
    // here.
    EXPECT_EQ(childNames(guia),
              (std::vector<std::string>{"situacaoGuia", "ufFavorecida", "tipoGnre", "contribuinteEmitente",
                                        "itensGNRE", "valorGNRE", "dataPagamento", "identificadorGuia",
                                        "dataLimitePagamento", "informacoesComplementares", "nossoNumero",
                                        "linhaDigitavel", "codigoBarras"}));
    EXPECT_EQ(guia.childText("valorGNRE"), "89.90");  // computed from the item
    EXPECT_EQ(guia.childText("dataLimitePagamento"), "2026-06-30");
    // The receipt followed by the guide's position in the batch as six digits: 2600000007 and
    // 000002.
    EXPECT_EQ(guia.childText("nossoNumero"), "2600000007000002");
    const auto barcode = guia.childText("codigoBarras");
    // The amount in cents, padded to eleven digits: 89.90 is 8990.
    EXPECT_EQ(barcode.substr(4, 11), "00000008990");
    EXPECT_EQ(barcode.substr(15, 4), "0033");  // RJ
    // The remaining 25 digits are the due date (8), the bank number (16) and a closing 0. With the
    // 4 + 11 + 4 before them the barcode has 44.
    EXPECT_EQ(barcode.substr(19),
              "20260630"
              "2600000007000002"
              "0");
    EXPECT_EQ(guia.childText("linhaDigitavel"), typeableLineOf(barcode));
}

TEST(BatchResult, GuideWithoutDatesIsDueOnTheDayItWasReceived) {
    // No payment or due date is set on purpose, so the reception date passed to resultGuide is the
    // only one available.
    XmlElement guide{"TDadosGNRE"};
    guide.addAttribute("versao", "2.00");
    guide.add("ufFavorecida", "BA");
    guide.add("tipoGnre", "0");
    guide.add("valorGNRE", "10.00");

    const auto guia = resultGuide(guide, {"2600000007", 1, "2026-05-28"});

    EXPECT_EQ(guia.childText("dataLimitePagamento"), "2026-05-28");
    EXPECT_EQ(guia.childText("codigoBarras").substr(19, 8), "20260528");
}

TEST(BatchResult, Layout100GuideGetsItsBankNumberBeforeThePaymentDate) {
    XmlElement guide{"TDadosGNRE"};
    guide.addAttribute("versao", "1.00");
    guide.add("c01_UfFavorecida", "PE");
    guide.add("c02_receita", "100099");
    guide.add("c10_valorTotal", "42.00");
    guide.add("c33_dataPagamento", "2026-07-01");
    guide.add("c42_identificadorGuia", "9");

    const auto guia = resultGuide(guide, {"2600000007", 3, "2026-05-28"});

    EXPECT_EQ(guia.attribute("versao"), "1.00");
    // In this layout the field number is part of the name and sets the order: the new c30 goes
    // between c10 and c33, while the two barcode fields, which have no number, follow at the end.
    EXPECT_EQ(childNames(guia),
              (std::vector<std::string>{"situacaoGuia", "c01_UfFavorecida", "c02_receita", "c10_valorTotal",
                                        "c30_nossoNumero", "c33_dataPagamento", "c42_identificadorGuia",
                                        "linhaDigitavel", "codigoBarras"}));
    // Here the amount comes from c10_valorTotal: 42.00 is 4200 cents.
    EXPECT_EQ(guia.childText("codigoBarras").substr(4, 11), "00000004200");
}

TEST(BatchResult, BatchWithoutGuidesHasNoResultElement) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    XmlElement lote{"TLote_GNRE"};
    // The guias element is present but empty, which must leave resultado out rather than produce
    // it without guides.
    lote.add("guias");
    const auto payload = processedBatchResult("2", {"2600000008", "2", kReceived, lote});

    EXPECT_EQ(payload.child("resultado"), nullptr);
    // The last argument picks the 2.05 schemas in place of the helper's default set.
    EXPECT_EQ(answerSchemaProblem(answerEnvelope(Service::ResultadoLote, payload),
                                  "lote_gnre_result_v2.00.xsd", testing::xsd205Dir()),
              std::nullopt);
}

TEST(BatchResult, RefusalsFollowTheResultSchema) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    for (const auto* status :
         {&status::kUnknownReceipt, &status::kBatchProcessing, &status::kQuerySchemaFailure}) {
        // This receipt could not be echoed in a valid answer, so numeroRecibo has to be left out
        // for the schema check below to pass.
        const auto payload = batchResultStatus("1", "not-a-receipt", *status, "detalhe");
        EXPECT_EQ(payload.child("numeroRecibo"), nullptr);
        EXPECT_EQ(answerSchemaProblem(answerEnvelope(Service::ResultadoLote, payload),
                                      "lote_gnre_result_v2.00.xsd"),
                  std::nullopt)
            << status->codigo;
    }
}

TEST(ConfigAnswer, EveryStateAnswersWithAValidConfigurationOfTheCurrentLayout) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    // Twenty-six states and the Federal District. The list below is written out by hand, so a
    // state missing from the table or misspelt in it shows up; the second loop then goes through
    // the table itself.
    EXPECT_EQ(builtInStateRules().size(), 27u);
    for (const char* uf : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                           "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"}) {
        const auto payload = configAnswer({"2", uf, ""}, builtInStateRules());
        EXPECT_EQ(payload.child("situacaoConsulta")->childText("codigo"), "450") << uf;
        EXPECT_NE(payload.child("qtdMaximas"), nullptr) << uf;
    }
    for (const auto& state : builtInStateRules()) {
        // Not const, because enderecoObr is taken off before the schema check. The empty third
        // value asks for no particular revenue, so the whole list must come back.
        auto payload = configAnswer({"2", std::string(state.uf), ""}, builtInStateRules());
        EXPECT_EQ(payload.child("situacaoConsulta")->childText("codigo"), "450");
        EXPECT_EQ(payload.child("receitas")->children.size(), state.receitas.size());
        // enderecoObr comes from manual 2.17, whose schemas are not public: the rest of the
        // answer is checked against 2.13, enderecoObr by its documented form.
        if (const auto* address = payload.child("enderecoObr")) {
            EXPECT_EQ(payload.children.back().name, "enderecoObr");
            EXPECT_EQ(childNames(*address), (std::vector<std::string>{"emitCpf", "emitCnpj"}));
            for (const auto& flag : address->children) {
                EXPECT_TRUE(flag.text == "S" || flag.text == "N") << flag.name;
            }
            // Removes the last child, which the check above expects to be enderecoObr. address
            // points at that child and must not be used after this.
            payload.children.pop_back();
        }
        EXPECT_EQ(answerSchemaProblem(answerEnvelope(Service::ConfigUF, payload), "config_uf_v1.00.xsd"),
                  std::nullopt)
            << state.uf;
    }
    // SP and BA stand for the two cases, with the address flags and without the element.
    const auto sp = configAnswer({"2", "SP", ""}, builtInStateRules());
    ASSERT_NE(sp.child("enderecoObr"), nullptr);
    EXPECT_EQ(sp.child("enderecoObr")->childText("emitCpf"), "S");
    EXPECT_EQ(sp.child("enderecoObr")->childText("emitCnpj"), "N");
    EXPECT_EQ(configAnswer({"2", "BA", ""}, builtInStateRules()).child("enderecoObr"), nullptr);
}

TEST(ConfigAnswer, AskingForOneRevenueCodeNarrowsTheList) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto one = configAnswer({"2", "RJ", "100102"}, builtInStateRules());
    // A known state with a revenue code it does not have: the answer is 452 with no receitas
    // element, not an empty list.
    const auto none = configAnswer({"2", "RJ", "999999"}, builtInStateRules());

    ASSERT_NE(one.child("receitas"), nullptr);
    ASSERT_EQ(one.child("receitas")->children.size(), 1u);
    EXPECT_EQ(one.child("receitas")->children[0].attribute("codigo"), "100102");
    EXPECT_EQ(none.child("situacaoConsulta")->childText("codigo"), "452");
    EXPECT_EQ(none.child("receitas"), nullptr);
    EXPECT_EQ(answerSchemaProblem(answerEnvelope(Service::ConfigUF, none), "config_uf_v1.00.xsd"),
              std::nullopt);
}

TEST(ConfigAnswer, UnknownStateGets453) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    // An empty abbreviation is treated like an unknown one, and the answer must still fit the
    // schema.
    for (const char* uf : {"EX", "XX", ""}) {
        const auto payload = configAnswer({"1", uf, ""}, builtInStateRules());
        EXPECT_EQ(payload.child("situacaoConsulta")->childText("codigo"), "453") << uf;
        EXPECT_EQ(payload.child("receitas"), nullptr);
        EXPECT_EQ(answerSchemaProblem(answerEnvelope(Service::ConfigUF, payload), "config_uf_v1.00.xsd"),
                  std::nullopt)
            << uf;
    }
}

TEST(GuideAmount, ParsesLayoutDecimals) {
    // A single decimal digit counts as tenths, so 12.5 is 1250 cents. Text outside the layout
    // gives 0, the same as a real zero: a comma, a sign, a point with no digits after it, three
    // decimals or fourteen digits before the point. A caller cannot tell the two apart by the
    // result.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"1234.56", 123456},
        {"0", 0},
        {"12.5", 1250},
        {"7", 700},
        {"0.01", 1},
        {"", 0},
        {"1,50", 0},
        {"-3.00", 0},
        {"1.", 0},
        {"1.234", 0},
        {"12345678901234.00", 0},
    };
    for (const auto& [text, cents] : cases) {
        EXPECT_EQ(parseAmountCents(text), cents) << text;
    }
    EXPECT_EQ(formatAmount(8990), "89.90");
    // Amounts below one real keep the leading zero and both decimals.
    EXPECT_EQ(formatAmount(5), "0.05");
}

TEST(GuideAmount, TotalsWinOverPrincipalWithinAnItemAndItemsAddUp) {
    XmlElement guide{"TDadosGNRE"};
    auto& items = guide.add("itensGNRE");
    auto& first = items.add("item");
    // The first item has a value of type 21, which is taken alone: 110.00, not the 105.00 that
    // types 11 and 41 add up to nor the 215.00 of all three. The second has none, so its values
    // are summed: 20.00 + 2.50 = 22.50. Together they make 132.50.
    first.add("valor", "100.00").addAttribute("tipo", "11");
    first.add("valor", "5.00").addAttribute("tipo", "41");
    first.add("valor", "110.00").addAttribute("tipo", "21");
    auto& second = items.add("item");
    second.add("valor", "20.00").addAttribute("tipo", "11");
    second.add("valor", "2.50").addAttribute("tipo", "31");

    EXPECT_EQ(guideAmountCents(guide), 11000 + 2250);
    // An amount stated on the guide itself wins over the 132.50 worked out from its items.
    guide.add("valorGNRE", "99.99");
    EXPECT_EQ(guideAmountCents(guide), 9999);
}

}  // namespace
}  // namespace gnre_sim
