#include "text/ansi_code_page.h"

#include <gtest/gtest.h>
#include <kestrel/testing/scoped_environment.h>

#include <cstdlib>

using namespace kestrel;

TEST(AnsiCodePage, Windows1252IsTheDefaultAndRoundTrips) {
    kestrel::testing::ScopedEnvironment environment;
    environment.unset("KESTREL32_CODEPAGE");
    auto codePage = AnsiCodePage::fromSettings();
    EXPECT_EQ(codePage->name(), "WINDOWS-1252");
    std::string ansi = "Transmiss\xE3o \x80 \xC7\xE9";
    std::string utf8 = codePage->toUtf8(ansi);
    EXPECT_EQ(utf8, "Transmiss\xC3\xA3o \xE2\x82\xAC \xC3\x87\xC3\xA9");
    EXPECT_EQ(codePage->fromUtf8(utf8), ansi);
    EXPECT_EQ(codePage->toUtf8("\x81"), "?");  // a byte Windows-1252 leaves undefined
}

TEST(AnsiCodePage, SettingChoosesAnyIconvName) {
    kestrel::testing::ScopedEnvironment environment;
    environment.set("KESTREL32_CODEPAGE", "utf-8");
    auto utf8 = AnsiCodePage::fromSettings();
    EXPECT_EQ(utf8->fromUtf8("\xC3\xA3\xF0\x9F\x98\x80"), "\xC3\xA3\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8->toUtf8("\xC3\xA3"), "\xC3\xA3");

    environment.set("KESTREL32_CODEPAGE", "CP850");  // the DOS page: a-tilde is C6 there
    EXPECT_EQ(AnsiCodePage::fromSettings()->fromUtf8("\xC3\xA3"), "\xC6");

    environment.set("KESTREL32_CODEPAGE", "SHIFT_JIS");  // a multi-byte page goes through iconv
    auto japanese = AnsiCodePage::fromSettings();
    EXPECT_EQ(japanese->fromUtf8("a\xE3\x81\x82\xC3\xA3"), "a\x82\xA0?");
    EXPECT_EQ(japanese->toUtf8("a\x82\xA0"), "a\xE3\x81\x82");

    environment.set("KESTREL32_CODEPAGE", "NO-SUCH-PAGE");
    EXPECT_THROW(AnsiCodePage::fromSettings(), std::runtime_error);
    environment.unset("KESTREL32_CODEPAGE");
}

// The results are NUL-terminated texts with ASCII markup: a page that is not ASCII-compatible would
// cut them at the first NUL or garble them, so it is refused with a sentence that says why.
TEST(AnsiCodePage, PagesThatAreNotAsciiCompatibleAreRefused) {
    for (const char* name : {"UTF-16", "UTF-16LE", "UTF-32", "UCS-2", "UTF-7", "IBM037"}) {
        SCOPED_TRACE(name);
        try {
            AnsiCodePage::named(name);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& refused) {
            EXPECT_EQ(std::string(refused.what())
                          .rfind(std::string("código de página incompatível com ASCII: "), 0),
                      0u)
                << refused.what();
        }
    }
    for (const char* name :
         {"WINDOWS-1252", "ISO-8859-1", "CP850", "UTF-8", "SHIFT_JIS", "CP932", "EUC-KR"}) {
        EXPECT_NO_THROW(AnsiCodePage::named(name)) << name;
    }
}
