#include "answer/extraction.h"
#include "answer/payload_extraction.h"
#include "answer/response_decoding.h"
#include "answer/tests/each_decoding_path.h"
#include "answer/tests/row_by_row_replacement.h"
#include "exchange/service_call.h"
#include "text/ansi_code_page.h"

#include <gtest/gtest.h>
#include <kestrel/testing/shared_material.h>
#include <kestrel/testing/temporary_folder.h>

#include <filesystem>
#include <random>

using namespace kestrel;

namespace {

constexpr std::string_view kMarker = "ns1:TConfigUf";

std::string sample(const std::string& name) {
    return kestrel::testing::readFile(kestrel::testing::sharedGnreFolder() / "samples" / name);
}

ServiceResult extracted(std::string response, std::string_view marker, bool complete = false) {
    return resultFromResponse(std::move(response), marker, complete, *AnsiCodePage::named("WINDOWS-1252"));
}

}  // namespace

TEST(Extraction, CutsFromTheStartTagToTheFirstEndTag) {
    struct Case {
        const char* text;
        const char* cut;
    };
    const Case cases[] = {
        {"<a><ns1:TConfigUf x=\"1\">b</ns1:TConfigUf></a>", "<ns1:TConfigUf x=\"1\">b</ns1:TConfigUf>"},
        {"<ns1:TConfigUf>1</ns1:TConfigUf><ns1:TConfigUf>2</ns1:TConfigUf>",
         "<ns1:TConfigUf>1</ns1:TConfigUf>"},
        // End tag with blanks before '>': found, and the cut stops at the first blank.
        {"xx<ns1:TConfigUf>1</ns1:TConfigUf >", "<ns1:TConfigUf>1</ns1:TConfigUf "},
        // End tag with another prefix: not found, and the marker lies too far in: nothing.
        {"xxxxxxxxxxxxxxxxxx<ns1:TConfigUf>1</ns2:TConfigUf>", ""},
        // No end tag: the end counts from the start of the text (marker length + 1).
        {"<ns1:TConfigUf>12345678", "<ns1:TConfigUf"},
        {"abc<ns1:TConfigUf>123456789", "<ns1:TConfi"},
        {"xxxxxxxxxxxxxx<ns1:TConfigUf>", ""},  // starts past marker length + 2: the end lies before it
        // The first marker is the one inside the end tag.
        {"</ns1:TConfigUf> and then <ns1:TConfigUf>", "/ns1:TConfigUf>"},
        {"no marker at all", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fncExtraiConteudo(c.text, kMarker), c.cut) << c.text;
    }
}

TEST(Extraction, PayloadOfARealAnswerIsTheServicesElement) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    // The element cut from the real answer is byte for byte the published payload.
    for (const auto& [answer, payload] :
         {std::pair{"real_resp_soap12_GnreLoteRecepcao_TRetLote_GNRE_100_guiaErro_2013_helderklemp.xml",
                    "derived_resp_TRetLote_GNRE_100_guiaErro_2013_real_payload_ns1_prefix.xml"},
          std::pair{"real_resp_soap12_GnreLoteRecepcao_TRetLote_GNRE_100_accents_charrefs_2019.xml",
                    "derived_resp_TRetLote_GNRE_100_2019_real_payload_ns1_prefix.xml"}}) {
        std::string element = sample(payload);
        element.erase(0, element.find('\n') + 1);           // the published file has its own declaration line
        element.erase(element.find_last_not_of('\n') + 1);  // ... and a final line break
        ServiceResult result = extracted(sample(answer), "ns1:TRetLote_GNRE");
        EXPECT_EQ(result.kind, ResultKind::Payload);
        EXPECT_EQ(result.text, std::string(kPayloadDeclaration) + element) << answer;
    }
    ServiceResult refused = extracted(
        sample("real_resp_soap12_GnreResultadoLote_TResultLote_GNRE_303_versaoDados_2022_nfephp-pr60.xml"),
        "ns1:TResultLote_GNRE");
    EXPECT_EQ(refused.text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><ns1:TResultLote_GNRE xmlns=", 0),
              0u);
    EXPECT_EQ(refused.text.substr(refused.text.size() - 23), "</ns1:TResultLote_GNRE>");
    EXPECT_NE(refused.text.find("Vers&#xE3;o dos Dados"), std::string::npos);  // character references stay
}

TEST(Extraction, AnswerWithoutMarkerOrAskedWholeComesBackAsReceived) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    std::string fault = sample("real_resp_soap12_fault_axis_userException_2013_helderklemp.xml");
    ServiceResult result = extracted(fault, "ns1:TRetLote_GNRE");
    EXPECT_EQ(result.kind, ResultKind::WholeResponse);
    EXPECT_EQ(result.text, fault);

    std::string answer = "<r>\xC3\xA3 &atilde; <ns1:TConfigUf>x</ns1:TConfigUf></r>";
    ServiceResult whole = extracted(answer, kMarker, true);
    EXPECT_EQ(whole.kind, ResultKind::WholeResponse);
    EXPECT_EQ(whole.text, answer);

    EXPECT_EQ(extracted("", kMarker).text, "");
}

TEST(Extraction, EscapedPayloadIsUnescapedAndAccentsConverted) {
    ServiceResult result = extracted(
        "<soap:Body><return>&lt;ns1:TConfigUf xmlns:ns1=&quot;http://www.gnre.pe.gov.br&quot;&gt;"
        "S&atilde;o Paulo \xC3\xA9&lt;/ns1:TConfigUf&gt;</return></soap:Body>",
        kMarker);
    EXPECT_EQ(result.kind, ResultKind::Payload);
    EXPECT_EQ(result.text,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
              "<ns1:TConfigUf xmlns:ns1=\"http://www.gnre.pe.gov.br\">S\xE3o Paulo \xE9</ns1:TConfigUf>");
}

TEST(Extraction, MarkupPayloadKeepsXmlEscapesSoItStillParses) {
    // As the real service sends it: the payload is markup, so "&amp;" and "&lt;" in a text are
    // the text's own escapes; only the accent entities (not XML's) and the code page change.
    const std::string answer =
        "<soapenv:Body><gnreRespostaMsg><ns1:TConfigUf xmlns:ns1=\"http://www.gnre.pe.gov.br\">"
        "<d a=\"&quot;x&#39;\">Irm\xC3\xA3os &amp; Cia &lt;Matriz&gt; &amp;lt; S&atilde;o &#xE1;</d>"
        "</ns1:TConfigUf></gnreRespostaMsg></soapenv:Body>";
    const std::string element =
        "<ns1:TConfigUf xmlns:ns1=\"http://www.gnre.pe.gov.br\">"
        "<d a=\"&quot;x&#39;\">Irm\xE3os &amp; Cia &lt;Matriz&gt; &amp;lt; S\xE3o &#xE1;</d></ns1:TConfigUf>";
    EXPECT_EQ(extracted(answer, kMarker).text, std::string(kPayloadDeclaration) + element);
    std::string utf8Element = element;
    utf8Element.replace(utf8Element.find('\xE3'), 1, "\xC3\xA3");
    utf8Element.replace(utf8Element.find('\xE3'), 1, "\xC3\xA3");
    EXPECT_EQ(payloadText(answer, kMarker, *AnsiCodePage::named("UTF-8")),
              std::string(kPayloadDeclaration) + utf8Element);
}

TEST(Extraction, MalformedAnswerWithMarkerGivesTheDeclarationAlone) {
    EXPECT_EQ(extracted("<ns1:TConfigUf>\xC3</ns1:TConfigUf>", kMarker).text, kPayloadDeclaration);
    EXPECT_EQ(payloadText("<ns1:TConfigUf>\xC3</ns1:TConfigUf>", kMarker, *AnsiCodePage::named("UTF-8")),
              kPayloadDeclaration);
}

TEST(Extraction, MultiByteCodePageKeepsTheCharacters) {
    EXPECT_EQ(payloadText("<r>&lt;ns1:TConfigUf&gt;S&atilde;o \xE2\x82\xAC&lt;/ns1:TConfigUf&gt;</r>",
                          kMarker, *AnsiCodePage::named("UTF-8")),
              std::string(kPayloadDeclaration) + "<ns1:TConfigUf>S\xC3\xA3o \xE2\x82\xAC</ns1:TConfigUf>");
}

TEST(Extraction, DecodingOnlyTheElementGivesTheSameResultAsDecodingTheWholeAnswer) {
    // Answers made of the pieces the cut's bounds meet: escaped and markup tags, escapes right
    // before the marker and right after the end tag, accents in both forms, stray '&' and ';',
    // and now and then a malformed byte, which empties the whole decoding.
    const std::string fragments[] = {"&lt;ns1:TConfigUf",
                                     "&lt;/ns1:TConfigUf&gt;",
                                     "<ns1:TConfigUf",
                                     "</ns1:TConfigUf>",
                                     "/ns1:TConfigUf",
                                     "&gt;",
                                     "&amp;",
                                     "&amp;lt;",
                                     "&amp;aacute;",
                                     "lt;",
                                     "&",
                                     ";",
                                     "/",
                                     ">",
                                     "x",
                                     "\xC3\xA3",
                                     "&atilde;",
                                     "&quot;",
                                     "\xE2\x82\xAC",
                                     "&#39;",
                                     "\xF0\x9F\x98\x80",
                                     " "};
    const AnsiCodePage& page = *AnsiCodePage::named("WINDOWS-1252");
    // Up to a few hundred bytes: the payload then often lies far enough in to be decoded in place,
    // and spans blocks of the vector loops.
    kestrel::testing::onEveryDecodingPath([&] {
        std::mt19937 random(20251216);
        std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
        std::uniform_int_distribution<int> length(1, 60);
        for (int i = 0; i < 20000; ++i) {
            std::string answer;
            for (int n = length(random); n > 0; --n) {
                answer += fragments[pick(random)];
            }
            if (i % 97 == 0) {
                answer.insert(random() % (answer.size() + 1), 1, '\xC3');
            }
            if (answer.find(kMarker) == std::string::npos) {
                continue;
            }
            std::size_t first = answer.find(kMarker);
            bool markup = first > 0 && answer[first - 1] == '<';
            // An escaped payload: the table applied row by row, literally; markup keeps XML's escapes.
            std::string decoded = markup ? fncDecodificaResposta(answer, page, EntityRows::AccentsOnly)
                                         : page.fromUtf8(reference::replaceRowByRow(answer)).value_or("");
            ASSERT_EQ(payloadText(answer, kMarker, page),
                      std::string(kPayloadDeclaration) + fncExtraiConteudo(decoded, kMarker))
                << ::testing::PrintToString(answer);
        }
    });
}

TEST(Extraction, FirstEndTagIsFoundWhereverTheDecodingMeetsIt) {
    // The decoding looks for the end tag block by block as it goes, and decodes the rest without
    // looking once it has found it: the tag and a character before it (two and three bytes, which
    // may run into the next block) are moved across every offset of the blocks, with a near miss
    // (the tag's first and last bytes as far apart) before the tag and a second end tag after it.
    const AnsiCodePage& page = *AnsiCodePage::named("WINDOWS-1252");
    const std::string envelope = "<soapenv:Envelope><soapenv:Body><gnreRespostaMsg><return>";
    kestrel::testing::onEveryDecodingPath([&] {
        for (const char* character : {"\xC3\xA3", "\xE2\x82\xAC"}) {
            for (std::size_t before = 0; before < 70; ++before) {
                for (std::size_t between = 0; between < 140; ++between) {
                    const std::string answer = envelope + "&lt;ns1:TConfigUf&gt;" + std::string(before, 'a') +
                                               character + "/ns1:TConfiguf" + std::string(between, 'b') +
                                               "&lt;/ns1:TConfigUf&gt;&amp;&lt;/ns1:TConfigUf&gt;</return>";
                    const std::string decoded = page.fromUtf8(reference::replaceRowByRow(answer)).value();
                    ASSERT_EQ(payloadText(answer, kMarker, page),
                              std::string(kPayloadDeclaration) + fncExtraiConteudo(decoded, kMarker))
                        << before << " " << between;
                }
            }
        }
    });
}

TEST(Extraction, EndTagTooLongToFindOnTheWayIsSearchedForFirst) {
    const std::string marker = "ns1:" + std::string(kLongestEndTag, 'T');
    const std::string answer = "<soapenv:Envelope><soapenv:Body><return>&lt;" + marker +
                               "&gt;S&atilde;o&lt;/" + marker + "&gt;x&lt;/" + marker +
                               "&gt;</return></soapenv:Body></soapenv:Envelope>";
    EXPECT_EQ(payloadText(answer, marker, *AnsiCodePage::named("WINDOWS-1252")),
              std::string(kPayloadDeclaration) + "<" + marker + ">S\xE3o</" + marker + ">");
}
