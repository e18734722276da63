#include "kestrel/gnre_xml/xml_escape.h"

#include <gtest/gtest.h>

namespace kestrel::gnre_xml {
namespace {

TEST(XmlEscape, WritesMarkupAsEntitiesAndWhatEachStyleAsksForBesides) {
    struct Case {
        const char* text;
        XmlEscaping how;
        const char* expected;
    };
    const Case cases[] = {
        {"Irmãos & Cia <Matriz>", {.asciiOnly = true}, "Irm&#xE3;os &amp; Cia &lt;Matriz&gt;"},
        {"já", {.asciiOnly = true}, "j&#xE1;"},
        {"Ação", {}, "Ação"},                                    // UTF-8 kept
        {"\xE3o", {.asciiOnly = true}, "&#xFFFD;o"},             // a lone Windows-1252 byte
        {"\xE3o", {}, "\xEF\xBF\xBDo"},                          // ... still UTF-8 afterwards
        {"\xF0\x9F\x98\x80", {.asciiOnly = true}, "&#x1F600;"},  // outside the BMP
        {"\xF0\x9F\x98\x80", {}, "\xF0\x9F\x98\x80"},
        {"\xE2\x82", {}, "\xEF\xBF\xBD\xEF\xBF\xBD"},                   // a sequence cut short
        {"aspas \"duplas\"", {.asciiOnly = true}, "aspas \"duplas\""},  // none needed in text
        {"a\"b<&", {.quotes = true}, "a&quot;b&lt;&amp;"},              // an attribute value
        {"D'Ávila > \"Cia\"", {.quotes = true}, "D'Ávila &gt; &quot;Cia&quot;"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeXmlText(c.text, c.how), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace kestrel::gnre_xml
