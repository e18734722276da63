// Files that a user or a host names may be anything: each kind below must come back at once,
// either read (a regular file within its bound) or refused with a sentence naming the file.
// Built for Linux and Windows (under wine), with each platform's own special files.
#include "system/bounded_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <vector>

namespace kestrel::system {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr std::size_t kLimit = 1024;

class BoundedFileTest : public testing::TemporaryFolderTest {
protected:
    // A file that says it is `size` bytes long without taking the disk (a hole).
    fs::path sparseFile(const std::string& name, std::size_t size) const {
        const fs::path file = folder().path() / name;
        std::ofstream(file).close();
        fs::resize_file(file, size);
        return file;
    }
};

TEST_F(BoundedFileTest, ReadsARegularFileWithinItsBound) {
    EXPECT_EQ(readBoundedFile(folder().write("ok.res", "0\r\n"), kLimit), "0\r\n");
    const std::string whole(kLimit, 'x');
    EXPECT_EQ(readBoundedFile(folder().write("limite.res", whole), kLimit), whole);
    EXPECT_EQ(readBoundedFile(folder().write("vazio.res", ""), kLimit), "");
    EXPECT_EQ(readBoundedFile(folder().path() / "nao-existe.res", kLimit), std::nullopt);
    EXPECT_EQ(readBoundedFile(folder().path() / "nao-existe" / "ok.res", kLimit), std::nullopt);
#ifndef _WIN32
    ::symlink((folder().path() / "ok.res").c_str(), (folder().path() / "link.res").c_str());
    EXPECT_EQ(readBoundedFile(folder().path() / "link.res", kLimit), "0\r\n");  // what a link names
#endif
}

TEST_F(BoundedFileTest, RefusesWhatIsNotARegularFileOrPassesItsBound) {
    fs::create_directory(folder().path() / "pasta.res");
    struct Case {
        const char* what;
        fs::path file;
        const char* reason;
    };
    std::vector<Case> cases = {
        // Windows: opening a folder fails as a file without permission does; it is still a folder.
        {"folder", folder().path() / "pasta.res", "é uma pasta, não um arquivo comum"},
        {"one byte too many", folder().write("grande.res", std::string(kLimit + 1, 'x')), "tem mais de 1 KB"},
        {"a hole of 1.5 GB", sparseFile("enorme.res", 1536u << 20), "tem mais de 1 KB"},
    };
#ifdef _WIN32
    cases.push_back({"the NUL device", "NUL", "é um pipe ou um dispositivo, não um arquivo comum"});
#else
    const fs::path fifo = folder().path() / "fifo.res";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path linkToZero = folder().path() / "zero.res";
    ::symlink("/dev/zero", linkToZero.c_str());
    cases.push_back({"FIFO (its opening would wait for a writer)", fifo,
                     "é um FIFO (pipe nomeado), não um arquivo comum"});
    cases.push_back({"link to /dev/zero (endless)", linkToZero, "é um dispositivo, não um arquivo comum"});
    cases.push_back({"/dev/zero itself", "/dev/zero", "é um dispositivo, não um arquivo comum"});
    cases.push_back({"a /proc file that says 0 bytes", "/proc/self/maps", "tem mais de 1 KB"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            readBoundedFile(c.file, kLimit);
            ADD_FAILURE() << "read";
        } catch (const BoundedFileError& refused) {
            EXPECT_THAT(refused.what(), HasSubstr("'" + c.file.string() + "' "));
            EXPECT_THAT(refused.what(), HasSubstr(c.reason));
        }
    }
}

#ifndef _WIN32
TEST_F(BoundedFileTest, SaysWhyAFileThatIsThereCouldNotBeRead) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads any file";
    }
    const fs::path locked = folder().write("trancado.res", "1");
    fs::permissions(locked, fs::perms::none);
    try {
        readBoundedFile(locked, kLimit);
        ADD_FAILURE() << "read";
    } catch (const BoundedFileError& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "Não foi possível ler '" + locked.string() + "': Permission denied.");
    }
}
#endif

TEST(LimitText, StatesTheBoundInTheUnitItIsMadeOf) {
    EXPECT_EQ(limitText(64 * 1024), "64 KB");
    EXPECT_EQ(limitText(20 * 1024 * 1024), "20 MB");
    EXPECT_EQ(limitText(1000), "1000 bytes");
}

}  // namespace
}  // namespace kestrel::system
