// The ANSI code page on Windows: the system's (GetACP), converted by the system.
#include "text/ansi_code_page.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(AnsiCodePageWindows, TheSystemsCodePageIsTheLibrarys) {
    auto codePage = AnsiCodePage::fromSettings();
    EXPECT_EQ(codePage->name(), "CP" + std::to_string(GetACP()));
    ASSERT_EQ(GetACP(), 1252u) << "the test run sets a Western locale for wine";
    const std::string ansi = "Transmiss\xE3o \x80 \xC7\xE9";
    const std::string utf8 = "Transmiss\xC3\xA3o \xE2\x82\xAC \xC3\x87\xC3\xA9";
    EXPECT_EQ(codePage->toUtf8(ansi), utf8);
    EXPECT_EQ(codePage->fromUtf8(utf8), ansi);
    EXPECT_EQ(codePage->fromUtf8("\xE4\xB8\xAD"), "?") << "a character Windows-1252 cannot hold";
    EXPECT_EQ(codePage->fromUtf8("\xC3"), std::nullopt) << "malformed UTF-8";
}

TEST(AnsiCodePageWindows, OtherPagesByTheirWindowsNames) {
    EXPECT_EQ(AnsiCodePage::named("CP850")->fromUtf8("\xC3\xA3"), "\xC6");  // the DOS page: a-tilde is C6
    auto japanese = AnsiCodePage::named("CP932");  // a multi-byte page goes through the system
    EXPECT_FALSE(japanese->isSingleByte());
    EXPECT_EQ(japanese->fromUtf8("a\xE3\x81\x82"), "a\x82\xA0");
    EXPECT_EQ(japanese->toUtf8("a\x82\xA0"), "a\xE3\x81\x82");
    EXPECT_THROW(AnsiCodePage::named("NO-SUCH-PAGE"), std::runtime_error);
}

}  // namespace
}  // namespace kestrel
