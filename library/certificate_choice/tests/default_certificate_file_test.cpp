/*
 * Covers the file DefCertificado.res, which keeps the default row number, from parsing to writing.
 * The integer parser is tested alone first, then the reader, which tolerates a byte order mark and
 * trailing blanks that the parser refuses. The writer's output is checked byte by byte and read
 * back, with and without the optional second line that names a token. Failures arrive as
 * DefaultCertificateFileError, whose text the tests compare.
 */
#include "certificate_choice/default_certificate_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kestrel {
namespace {

// Returns a marker when the text is accepted, so a wrongly accepted text fails the comparison.
// Exceptions of another type pass through and fail the test.
std::string failureOf(std::string_view text) {
    try {
        parseIntegerValue(text);
    } catch (const DefaultCertificateFileError& error) {
        return error.what();
    }
    return "(no failure)";
}

TEST(IntegerValueTest, ReadsWholeDecimalIntegers) {
    // Leading blanks, a sign and leading zeros are allowed; the largest value is the top of a
    // 32-bit int.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"0", 0},  {"1", 1},     {"+2", 2}, {"-1", -1}, {"007", 7}, {"2147483647", 2147483647},
                 {" 1", 1}, {"   -3", -3}};
    for (const auto& c : cases) {
        EXPECT_EQ(parseIntegerValue(c.text), c.value) << c.text;
    }
}

TEST(IntegerValueTest, NamesTheTextThatIsNotAnInteger) {
    // Blanks may lead but not follow, and a tab is refused even in front. 2147483648 is one past
    // the largest int and must be an error, not wrap to a negative row.
    for (const char* text :
         {"abc", "", " ", " 1 ", "1 ", "1.0", "\t1", "+-1", "--1", "+", "2147483648", "0x1"}) {
        EXPECT_EQ(failureOf(text), std::string("'") + text + "' is not a valid integer value");
    }
}

class DefaultCertificateFileTest : public testing::TemporaryFolderTest {
protected:
    std::optional<int> read() const { return readDefaultCertificateRow(folder().path()); }
};

TEST_F(DefaultCertificateFileTest, ReadsTheRowOnTheFirstLine) {
    // A missing file is an ordinary state and gives no value, unlike an empty file, which is an
    // error.
    EXPECT_EQ(read(), std::nullopt) << "no file";
    // The first line ends at CR or LF, whichever comes first, so "1\rlixo" gives 1. The mark and
    // the digit are separate literals because a hex escape would otherwise swallow the digit.
    for (const char* text : {"1", "1\r\n", " 1\r\n", "1\n9\n", "1\rlixo", "1\r\n2\r\n",
                             // as Windows editors save it
                             "\xEF\xBB\xBF"
                             "1\r\n",
                             "1 \r\n", "\t1\t\r\n", "\xEF\xBB\xBF 1 \n"}) {
        folder().write("DefCertificado.res", text);
        EXPECT_EQ(read(), 1) << text;
    }
}

TEST_F(DefaultCertificateFileTest, AFirstLineThatIsNotAnIntegerIsAnError) {
    // Only the first line counts: "\r\n1\r\n" fails on its empty line instead of moving on to the
    // 1. Outer blanks are gone from the quoted text, inner ones stay.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {{"abc\r\n", "'abc' is not a valid integer value"},
                 {"", "'' is not a valid integer value"},
                 {"\r\n1\r\n", "'' is not a valid integer value"},
                 {" x \r\n", "'x' is not a valid integer value"},
                 {"\xEF\xBB\xBF"
                  "1 2\r\n",
                  "'1 2' is not a valid integer value"}};
    for (const auto& c : cases) {
        folder().write("DefCertificado.res", c.text);
        try {
            read();
            // Reached only when read() did not throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const DefaultCertificateFileError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

#ifndef _WIN32
TEST_F(DefaultCertificateFileTest, ANameThatIsNoRegularFileIsRefusedAtOnce) {
    const std::filesystem::path file = folder().path() / "DefCertificado.res";
    // Opening a FIFO for reading waits for a writer, so the kind of file must be checked first, or
    // this test would hang.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_THAT([this] { read(); },
                ::testing::ThrowsMessage<DefaultCertificateFileError>(
                    ::testing::HasSubstr("é um FIFO (pipe nomeado), não um arquivo comum")));
    // The link below takes the same name and cannot be created while the FIFO exists.
    std::filesystem::remove(file);
    // The device never ends, so reading it whole would not finish. The refusal names a device, so
    // the link is followed before the kind is judged.
    std::filesystem::create_symlink("/dev/zero", file);
    EXPECT_THAT([this] { read(); }, ::testing::ThrowsMessage<DefaultCertificateFileError>(
                                        ::testing::HasSubstr("é um dispositivo, não um arquivo comum")));
}
#endif

TEST_F(DefaultCertificateFileTest, WritesOneLineReplacingTheOldFile) {
    // Longer than the new content, so leftover bytes would show if the file were overwritten
    // without being cut.
    folder().write("DefCertificado.res", "0\r\nlinha antiga\r\n");
    writeDefaultCertificateRow(folder().path(), 12);
    EXPECT_EQ(testing::readFile(folder().path() / "DefCertificado.res"), "12\r\n");
    EXPECT_EQ(read(), 12);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder().path()), {}), 1)
        << "no temporary file is left behind";
}

TEST_F(DefaultCertificateFileTest, ATokenRowKeepsItsTokenAndKeyOnTheSecondLine) {
    certificates::TokenIdentity token{"/modulo.so", "TOKEN", "f293c9091b2cbc67", "01a2"};
    writeDefaultCertificateRow(folder().path(), 3, &token);
    // The module path and the label are not written, yet sameRowAs below accepts the token read
    // back.
    EXPECT_EQ(testing::readFile(folder().path() / "DefCertificado.res"),
              "3\r\ntoken\tf293c9091b2cbc67\t01a2\r\n");
    EXPECT_EQ(read(), 3) << "readers of the first line only see the row";
    std::optional<DefaultCertificateChoice> kept = readDefaultCertificateChoice(folder().path());
    // Both levels must hold a value before the lines below dereference them.
    ASSERT_TRUE(kept && kept->token);
    EXPECT_EQ(kept->row, 3);
    EXPECT_TRUE(kept->token->sameRowAs(token));

    // A second line of another form (an older file, a note) names no token.
    for (const char* text : {"3\r\n", "3\r\n2\r\n", "3\r\ntoken\tf293\r\n", "3\r\ntoken\t\t01\r\n",
                             "3\r\nchave\tf293\t01\r\n"}) {
        // Too few fields, an empty field or another first word drop the token without an error,
        // and row 3 still stands.
        folder().write("DefCertificado.res", text);
        kept = readDefaultCertificateChoice(folder().path());
        ASSERT_TRUE(kept) << text;
        EXPECT_EQ(kept->row, 3) << text;
        EXPECT_FALSE(kept->token) << text;
    }
}

TEST_F(DefaultCertificateFileTest, SaysWhereItCouldNotWrite) {
    const std::filesystem::path missing = folder().path() / "nao-existe";
    try {
        writeDefaultCertificateRow(missing, 1);
        FAIL() << "wrote into a folder that does not exist";
    } catch (const DefaultCertificateFileError& error) {
        // The message carries the full path, and the missing folder is not created on the way.
        EXPECT_THAT(error.what(), ::testing::HasSubstr((missing / "DefCertificado.res").string()));
    }
}

}  // namespace
}  // namespace kestrel
