/*
 * Checks what checkRequestContent reports for requests written as strings: wrong CPF and CNPJ
 * check digits, and access keys with letters in documentoOrigem. The cases pass through checked(),
 * which parses the text and hands over the root element, and many of them use batch(), which drops
 * the varying parts into a fixed request of two guides. Numbers of the wrong form, answers from
 * the service and elements outside the GNRE namespace must give no finding.
 */
#include "kestrel/validation/content_checks.h"

#include <gtest/gtest.h>
#include <kestrel/gnre_xml/untrusted_xml.h>

#include <memory>
#include <string>

namespace kestrel::validation {
namespace {

std::vector<Finding> checked(const std::string& xml) {
    gnre_xml::XmlDocPtr doc = gnre_xml::parseUntrustedXml(xml).doc;
    // An empty result is also what several cases expect, so a text that fails to parse has to be
    // recorded as a failure here. ASSERT_NE cannot be used, because it returns without a value.
    EXPECT_NE(doc, nullptr) << xml;
    return doc ? checkRequestContent(xmlDocGetRootElement(doc.get())) : std::vector<Finding>{};
}

// A batch of two guides; the first guide's emitter, the second guide's addressee and its
// origin document are what the cases change.
std::string batch(const std::string& emitter, const std::string& addressee,
                  const std::string& origin = "<documentoOrigem tipo=\"10\">4512</documentoOrigem>") {
    return "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><guias>\n"
           "<TDadosGNRE versao=\"2.00\"><contribuinteEmitente><identificacao>" +
           emitter +
           "</identificacao></contribuinteEmitente></TDadosGNRE>\n"
           "<TDadosGNRE versao=\"2.00\"><itensGNRE><item><receita>100099</receita></item>\n<item>" +
           origin + "<contribuinteDestinatario><identificacao>" + addressee +
           "</identificacao></contribuinteDestinatario></item></itensGNRE></TDadosGNRE>\n"
           "</guias></TLote_GNRE>";
}

// Worked check: the first twelve digits weighted 5,4,3,2,9,8,7,6,5,4,3,2 add up to 102, which
// leaves 3 modulo 11, so the first check digit is 11 - 3 = 8. With that 8 included, weights
// 6,5,4,3,2,9,8,7,6,5,4,3,2 give 120, remainder 10, and the second digit is 1.
constexpr const char* kGoodEmitter = "<CNPJ>11222333000181</CNPJ>";
constexpr const char* kGoodAddressee = "<CPF>52998224725</CPF>";

TEST(ContentChecks, NumbersWithTheirCheckDigitsRightGiveNoFinding) {
    // In a CNPJ with letters a character counts as its ASCII code minus 48, so A is 17 and E is
    // 21. For 12ABC34501DE the first sum is 459, remainder 8 modulo 11, hence the 3 of the ending
    // 35.
    const std::string emitters[] = {kGoodEmitter, "<CNPJ>12ABC34501DE35</CNPJ>",
                                    "<CNPJ>00000000E08G12</CNPJ>", "<CPF>12345678909</CPF>",
                                    "<IE>123456789</IE>"};
    for (const auto& emitter : emitters) {
        EXPECT_TRUE(checked(batch(emitter, kGoodAddressee)).empty()) << emitter;
    }
    EXPECT_TRUE(checked(batch(kGoodEmitter, "<CNPJ>12ABC34501DE35</CNPJ>")).empty());
}

TEST(ContentChecks, AWrongCheckDigitNamesTheGuideTheFieldAndTheDigits) {
    struct Case {
        std::string emitter, addressee;
        int line;
        std::string path, message;
    };
    // Each case has one wrong number and leaves the other side right, so exactly one finding is
    // due. Two of the numbers are right ones with the last two digits swapped, such as 25 turned
    // into 52.
    const Case cases[] = {
        {"<CNPJ>11222333000182</CNPJ>", kGoodAddressee, 2,
         "guias/TDadosGNRE[1]/contribuinteEmitente/identificacao/CNPJ",
         "guia 1: o CNPJ do emitente 11222333000182 tem dígitos verificadores errados: terminam em 82, o "
         "cálculo dá 81; confira o número no cadastro"},
        {"<CNPJ>12ABC34501DE53</CNPJ>", kGoodAddressee, 2,
         "guias/TDadosGNRE[1]/contribuinteEmitente/identificacao/CNPJ",
         "guia 1: o CNPJ do emitente 12ABC34501DE53 tem dígitos verificadores errados: terminam em 53, o "
         "cálculo dá 35; confira o número no cadastro"},
        {kGoodEmitter, "<CPF>52998224752</CPF>", 4,
         "guias/TDadosGNRE[2]/itensGNRE/item[2]/contribuinteDestinatario/identificacao/CPF",
         "guia 2, item 2: o CPF do destinatário 52998224752 tem dígitos verificadores errados: terminam em "
         "52, o cálculo dá 25; confira o número no cadastro"},
    };
    for (const auto& c : cases) {
        const auto findings = checked(batch(c.emitter, c.addressee));
        ASSERT_EQ(findings.size(), 1u) << c.emitter << c.addressee;
        EXPECT_EQ(findings[0].line, c.line);
        // The case has no field for the element: where the addressee is the good one, the wrong
        // number is the emitter's CNPJ, otherwise it is the addressee's CPF.
        EXPECT_EQ(findings[0].element, c.addressee == kGoodAddressee ? "CNPJ" : "CPF");
        EXPECT_EQ(findings[0].path, c.path);
        EXPECT_EQ(findings[0].message, c.message);
    }
}

TEST(ContentChecks, ANumberOfTheWrongFormIsLeftToTheSchema) {
    // In turn: thirteen digits, punctuation, lowercase letters, a CPF of ten digits and an empty
    // element. A check digit finding would only repeat an error the schema already reports.
    const std::string emitters[] = {"<CNPJ>1122233300018</CNPJ>", "<CNPJ>11.222.333/0001-82</CNPJ>",
                                    "<CNPJ>12abc34501de53</CNPJ>", "<CPF>5299822475</CPF>", "<CNPJ></CNPJ>"};
    for (const auto& emitter : emitters) {
        EXPECT_TRUE(checked(batch(emitter, kGoodAddressee)).empty()) << emitter;
    }
}

TEST(ContentChecks, AnAccessKeyWithLettersSuggestsTheNfeNumber) {
    // The emitter's CNPJ, 12ABC34501DE35, takes characters 7 to 20 of the key, which is how
    // letters come to be in it.
    const std::string key = "35260712ABC34501DE35550010000045121000045122";
    ASSERT_EQ(key.size(), 44u);
    for (const char* tipo : {"22", "24"}) {
        const auto findings = checked(
            batch(kGoodEmitter, kGoodAddressee,
                  "<documentoOrigem tipo=\"" + std::string(tipo) + "\">" + key + "</documentoOrigem>"));
        ASSERT_EQ(findings.size(), 1u) << tipo;
        EXPECT_EQ(findings[0].path, "guias/TDadosGNRE[2]/itensGNRE/item[2]/documentoOrigem");
        EXPECT_EQ(findings[0].message, "guia 2, item 2: tipo " + std::string(tipo) +
                                           " traz uma chave de acesso com letras, e o leiaute da GNRE recusa "
                                           "letras neste campo (só aceita algarismos); informe o documento "
                                           "com o tipo 10 (número da NF-e)");
    }
    // In turn: a key made of digits alone, a key with letters under another kind, and a text with
    // letters that has 15 characters and not the 44 of a key.
    const std::string untouched[] = {
        "<documentoOrigem tipo=\"22\">35260611222333000181550010000045121000045128</documentoOrigem>",
        "<documentoOrigem tipo=\"10\">" + key + "</documentoOrigem>",  // the schema speaks for other kinds
        "<documentoOrigem tipo=\"22\">12BR12345678901</documentoOrigem>",
    };
    for (const auto& origin : untouched) {
        EXPECT_TRUE(checked(batch(kGoodEmitter, kGoodAddressee, origin)).empty()) << origin;
    }
}

TEST(ContentChecks, AGuideQueryAndTheOldLayoutAreCheckedAnAnswerIsNot) {
    const auto query = checked(
        "<TLote_ConsultaGNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><consulta><uf>RJ</uf>"
        "</consulta><consulta><uf>BA</uf><emitenteId><CNPJ>11222333000100</CNPJ></emitenteId></consulta>"
        "</TLote_ConsultaGNRE>");
    ASSERT_EQ(query.size(), 1u);
    // The first consulta has no emitter and still counts, so the wrong number belongs to consulta
    // 2.
    EXPECT_EQ(query[0].message.substr(0, 32), "consulta 2: o CNPJ do emitente 1");

    const auto oldLayout = checked(
        "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias><TDadosGNRE>"
        "<c03_idContribuinteEmitente><CNPJ>11222333000181</CNPJ></c03_idContribuinteEmitente>"
        "<c35_idContribuinteDestinatario><CPF>12345678900</CPF></c35_idContribuinteDestinatario>"
        "</TDadosGNRE></guias></TLote_GNRE>");
    ASSERT_EQ(oldLayout.size(), 1u);
    // substr counts bytes, and the accented letter of "destinatário" takes two in UTF-8, so 38
    // bytes end after the seventh digit of the CPF.
    EXPECT_EQ(oldLayout[0].message.substr(0, 38), "guia 1: o CPF do destinatário 1234567");

    // The CNPJ here is wrong as well, but it stands in an answer and not in a request, so there is
    // nothing for the sender to correct.
    EXPECT_TRUE(checked("<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><resultado><guia>"
                        "<contribuinteEmitente><identificacao><CNPJ>11222333000182</CNPJ></identificacao>"
                        "</contribuinteEmitente></guia></resultado></TResultLote_GNRE>")
                    .empty());
    // Outside the GNRE namespace nothing is a GNRE request.
    EXPECT_TRUE(checked("<TLote_GNRE><guias><TDadosGNRE><contribuinteEmitente><identificacao>"
                        "<CNPJ>11222333000182</CNPJ></identificacao></contribuinteEmitente></TDadosGNRE>"
                        "</guias></TLote_GNRE>")
                    .empty());
}

}  // namespace
}  // namespace kestrel::validation
