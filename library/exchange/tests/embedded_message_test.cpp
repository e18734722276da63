#include "exchange/embedded_message.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

struct Case {
    const char* name;
    std::string message;
    std::string embedded;
};

}  // namespace

TEST(EmbeddedMessage, LeavesOutThePrologueAndBringsTheMessageToUtf8) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const Case cases[] = {
        {"plain", "<m>a</m>", "<m>a</m>"},
        {"empty", "", ""},
        {"declaration", declaration + "<m/>", "<m/>"},
        {"declaration and line break (an editor's file)", declaration + "\r\n<m/>\r\n", "<m/>\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF<m/>", "<m/>"},
        {"byte-order mark and declaration", "\xEF\xBB\xBF" + declaration + "\n<m/>", "<m/>"},
        {"blanks before the declaration", " \r\n" + declaration + "<m/>", "<m/>"},
        {"single-quoted declaration", "<?xml version='1.0'?><m/>", "<m/>"},
        {"another instruction stays", "<?xml-stylesheet href=\"a\"?><m/>",
         "<?xml-stylesheet href=\"a\"?><m/>"},
        {"unclosed declaration stays", "<?xml version=\"1.0\"<m/>", "<?xml version=\"1.0\"<m/>"},
        {"declaration later in the text stays", "<m/>" + declaration, "<m/>" + declaration},
        {"UTF-8 byte for byte", "<m>S\xC3\xA3o \xF0\x9F\x98\x80</m>", "<m>S\xC3\xA3o \xF0\x9F\x98\x80</m>"},
        {"Windows-1252 converted", "<m>S\xE3o</m>", "<m>S\xC3\xA3o</m>"},
        {"Windows-1252 after a declaration", declaration + "<m>\x80\xE7</m>", "<m>\xE2\x82\xAC\xC3\xA7</m>"},
        {"Windows-1252 after a byte-order mark", "\xEF\xBB\xBF<m>\xE3</m>", "<m>\xC3\xA3</m>"},
    };
    auto codePage = AnsiCodePage::named("WINDOWS-1252");
    for (const Case& c : cases) {
        EXPECT_EQ(embeddedMessage(c.message, *codePage), c.embedded) << c.name;
    }
}

TEST(EmbeddedMessage, ConvertsFromTheChosenCodePage) {
    // Byte E3 is "ã" in Windows-1252 but "г" in Windows-1251.
    EXPECT_EQ(embeddedMessage("\xE3", *AnsiCodePage::named("WINDOWS-1251")), "\xD0\xB3");
}
