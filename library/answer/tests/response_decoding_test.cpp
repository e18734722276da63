#include "answer/response_decoding.h"
#include "answer/tests/each_decoding_path.h"
#include "answer/tests/row_by_row_replacement.h"
#include "text/ansi_code_page.h"

#include <gtest/gtest.h>

#include <random>

using namespace kestrel;

namespace {

const AnsiCodePage& windows1252() {
    return *AnsiCodePage::named("WINDOWS-1252");
}

std::string decoded(std::string_view response) {
    return fncDecodificaResposta(response, windows1252());
}

using reference::replaceRowByRow;

}  // namespace

TEST(ResponseDecoding, EveryEntityOfTheTableGivesItsWindows1252Byte) {
    const std::pair<const char*, char> rows[] = {
        {"&amp;", '\x26'},    {"&lt;", '\x3C'},     {"&gt;", '\x3E'},     {"&quot;", '\x22'},
        {"&#39;", '\x27'},    {"&aacute;", '\xE1'}, {"&Aacute;", '\xC1'}, {"&acirc;", '\xE2'},
        {"&Acirc;", '\xC2'},  {"&atilde;", '\xE3'}, {"&Atilde;", '\xC3'}, {"&agrave;", '\xE0'},
        {"&Agrave;", '\xC0'}, {"&eacute;", '\xE9'}, {"&Eacute;", '\xC9'}, {"&ecirc;", '\xEA'},
        {"&Ecirc;", '\xCA'},  {"&iacute;", '\xED'}, {"&Iacute;", '\xCD'}, {"&oacute;", '\xF3'},
        {"&Oacute;", '\xD3'}, {"&otilde;", '\xF5'}, {"&Otilde;", '\xD5'}, {"&ocirc;", '\xF4'},
        {"&Ocirc;", '\xD4'},  {"&uacute;", '\xFA'}, {"&Uacute;", '\xDA'}, {"&uuml;", '\xFC'},
        {"&Uuml;", '\xDC'},   {"&ccedil;", '\xE7'}, {"&Ccedil;", '\xC7'},
    };
    for (const auto& [entity, byte] : rows) {
        EXPECT_EQ(decoded(std::string("x") + entity + "y"), std::string("x") + byte + "y") << entity;
    }
}

TEST(ResponseDecoding, FollowsTheTableOrderAndLeavesOtherReferences) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"&amp;lt;", "<"},       // &amp; first makes "&lt;", which the next row replaces
        {"&amp;amp;", "&amp;"},  // one pass per row: the "&" it makes is not seen by row 1 again
        {"&amp;amp;lt;", "&amp;lt;"},
        {"&amp;&lt;", "&<"},
        {"&amp;ccedil;", "\xE7"},
        {"S&atilde;o", "S\xE3o"},
        {"&#227; &apos; &AACUTE; &#xE1; &nbsp;", "&#227; &apos; &AACUTE; &#xE1; &nbsp;"},
        {"&amp &lt &", "&amp &lt &"},
        {"&&lt;;", "&<;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decoded(c.in), c.out) << c.in;
    }
}

TEST(ResponseDecoding, OnePassEqualsTheRowByRowReplacement) {
    // Texts of up to a few hundred bytes, so escapes, multi-byte sequences and plain runs longer
    // than a block of the decoding fall across the decoding's block boundaries too.
    // clang-format off
    const std::string fragments[] = {
        "&",     "amp;",  "lt;", "gt;",      "eacute;",      "Eacute;",           "#39;",
        "quot;", ";",     "a",   "&amp;",    "&lt;",         "AACUTE;",           "ccedil",
        "#",     "uuml;", "<",   "\xC3\xA3", "\xE2\x82\xAC", std::string(20, 'x'), std::string(70, 'y'),
        // names that share a row's first bytes, or stop short of them
        "&#3",   "&am",   "&ac", "iacute;",  "Otilde;",      "acirc;",            "Uu"};
    // clang-format on
    kestrel::testing::onEveryDecodingPath([&] {
        std::mt19937 random(20240601);
        std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
        std::uniform_int_distribution<int> length(0, 48);
        for (int i = 0; i < 5000; ++i) {
            std::string text;
            for (int n = length(random); n > 0; --n) {
                text += fragments[pick(random)];
            }
            for (EntityRows rows : {EntityRows::All, EntityRows::AccentsOnly}) {
                std::string literal = replaceRowByRow(text, rows == EntityRows::AccentsOnly);
                ASSERT_EQ(replaceEntities(text, rows), literal) << text;
                // The single-byte page decodes in its own single pass: same text as the literal steps.
                ASSERT_EQ(fncDecodificaResposta(text, windows1252(), rows),
                          windows1252().fromUtf8(literal).value())
                    << text;
            }
            if (i % 50 == 0) {  // and a malformed byte anywhere empties it
                ASSERT_EQ(decoded(text + "\xC3"), "");
                ASSERT_EQ(decoded("\x80" + text), "");
            }
        }
    });
}

TEST(ResponseDecoding, DecodesUtf8AndConvertsToTheCodePage) {
    EXPECT_EQ(decoded("S\xC3\xA3o Jo\xC3\xA3o"), "S\xE3o Jo\xE3o");
    EXPECT_EQ(decoded("\xE2\x82\xAC"), "\x80");       // euro sign, a three-byte sequence
    EXPECT_EQ(decoded("\xC4\x81"), "?");              // a-macron: not in Windows-1252
    EXPECT_EQ(decoded("a\xF0\x9F\x98\x80z"), "a?z");  // outside the BMP: one character, '?'
    EXPECT_EQ(fncDecodificaResposta("S&atilde;o \xC3\xA3", *AnsiCodePage::named("UTF-8")),
              "S\xC3\xA3o \xC3\xA3");
    EXPECT_EQ(fncDecodificaResposta("&ccedil;", *AnsiCodePage::named("ISO-8859-15")), "\xE7");
}

TEST(ResponseDecoding, MalformedUtf8GivesAnEmptyText) {
    const char* malformed[] = {
        "ok \xC3",               // cut off at the end
        "\xC3( ok",              // lead byte without its continuation
        "ok \x80 ok",            // continuation without a lead
        "\xE3\x81",              // three-byte sequence cut off
        "\xE3\x81z",             // ... followed by ASCII
        "\xF0\x9F\x98",          // four-byte sequence cut off
        "\xC0\xBC",              // overlong "<"
        "\xED\xA0\x80",          // surrogate
        "\xF8\x88\x80\x80\x80",  // five-byte form
        "\xC3&aacute;",          // an entity does not complete a dangling lead byte
        "&aacute;\xA1",
    };
    for (const char* text : malformed) {
        EXPECT_EQ(decoded(std::string("<ns1:TConfigUf>") + text), "") << ::testing::PrintToString(text);
    }
}
