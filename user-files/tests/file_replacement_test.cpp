// Built for Linux and, with the library's Windows tests, for Windows (run under wine); modes,
// links, a cut write and a full disk are POSIX matters.
#include "kestrel/file_replacement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <kestrel/testing/full_disk.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

using kestrel::files::FileAccess;
using kestrel::files::moveIntoPlace;
using kestrel::files::replaceFile;
using kestrel::testing::readFile;

namespace fs = std::filesystem;

namespace {

// Returns bare file names, hidden ones included, since directory_iterator leaves out only "." and
// "..". Its order is unspecified, so a check on several names must use an unordered matcher.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

#ifndef _WIN32
// Uses lstat, so a link at the path would show its own mode and not that of the file it points to.
mode_t modeOf(const fs::path& file) {
    // Zeroed first because the check below does not stop the test: after a failed lstat the
    // function still returns a defined value, 0.
    struct stat status {};
    EXPECT_EQ(::lstat(file.c_str(), &status), 0) << file;
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type bits that
    // st_mode also carries.
    return status.st_mode & 07777;
}

// Sets the process's umask for one test.
class ScopedUmask {
public:
    // umask sets the new mask and returns the old one in the same call, which is the only chance
    // to learn it without changing it again.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};
#endif

// Runs the call and gives the number of the system_error it threw, or 0 if it threw nothing. The
// category is dropped, so an errno value and a Windows code are told apart only by what the test
// expects. Other exception types pass through.
int errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::system_error& failure) {
        return failure.code().value();
    }
    return 0;
}

class FileReplacement : public kestrel::testing::TemporaryFolderTest {};

}  // namespace

TEST_F(FileReplacement, WritesTheBytesAsTheyAreAndLeavesNoHiddenFile) {
    // The explicit length is needed because of the NUL in the middle: 3 bytes of BOM, 3 of <a>, CR
    // LF, NUL, b and 4 of </a> make 14. Without it the string would end after 8 bytes.
    const std::string bytes("\xEF\xBB\xBF<a>\r\n\0b</a>", 14);
    replaceFile(folder().path() / "lote.xml", bytes);
    EXPECT_EQ(readFile(folder().path() / "lote.xml"), bytes);
    // The old content is longer on purpose: writing over it without truncating would leave its
    // tail behind "new".
    folder().write("lote.xml", "older, longer content than the new one");
    replaceFile(folder().path() / "lote.xml", "new");
    EXPECT_EQ(readFile(folder().path() / "lote.xml"), "new");
    // ElementsAre with a single name also fails on an extra entry, such as a leftover temporary
    // file.
    EXPECT_THAT(namesIn(folder().path()), ::testing::ElementsAre("lote.xml"));
}

#ifndef _WIN32
TEST_F(FileReplacement, ModesFollowTheUmaskTheReplacedFileOrTheOwnerOnlyRule) {
    struct Case {
        const char* what;
        mode_t umask;
        int existingMode;  // -1: no file before
        FileAccess access;
        // New files follow 0666 without the umask bits: 0666 under 027 gives 0640. The 0604 row
        // shows that a kept mode is not masked again, as 0604 under 077 would come out as 0600.
        mode_t expected;
    };
    const Case cases[] = {
        {"new file, umask 022", 022, -1, FileAccess::AsUsual, 0644},
        {"new file, umask 077", 077, -1, FileAccess::AsUsual, 0600},
        {"new file, umask 027", 027, -1, FileAccess::AsUsual, 0640},
        {"replaced 0640 keeps it under umask 022", 022, 0640, FileAccess::AsUsual, 0640},
        {"replaced 0604 keeps it under umask 077", 077, 0604, FileAccess::AsUsual, 0604},
        {"owner only, new, umask 0", 0, -1, FileAccess::OwnerOnly, 0600},
        {"owner only over a 0644 file", 0, 0644, FileAccess::OwnerOnly, 0600},
    };
    for (const auto& c : cases) {
        const auto file = folder().path() / "saida.xml";
        // The rows share one path, so the file of the row before must go, or a "new file" row
        // would find a mode to keep.
        fs::remove(file);
        if (c.existingMode >= 0) {
            folder().write("saida.xml", "before");
            // Set explicitly, since the mode of a freshly written file depends on the umask the
            // tests were started with.
            fs::permissions(file, static_cast<fs::perms>(c.existingMode));
        }
        // Starts after the preparation and ends with the loop body, so it governs only the
        // replacement and the checks.
        ScopedUmask mask(c.umask);
        replaceFile(file, "after", c.access);
        EXPECT_EQ(modeOf(file), c.expected) << c.what;
        EXPECT_EQ(readFile(file), "after") << c.what;
    }
}

#endif

TEST_F(FileReplacement, AFolderAtThePathIsRefusedAndKept) {
    const auto target = folder().path() / "recibo.xml";
    fs::create_directory(target);
    EXPECT_EQ(errorOf([&] { replaceFile(target, "x"); }), EISDIR);
    folder().write("pronto.tmp", "x");
    // The finished file must survive the refusal too, which is why pronto.tmp is among the names
    // expected below.
    EXPECT_EQ(errorOf([&] { moveIntoPlace(folder().path() / "pronto.tmp", target); }), EISDIR);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_THAT(namesIn(folder().path()), ::testing::UnorderedElementsAre("recibo.xml", "pronto.tmp"));
}

#ifndef _WIN32
TEST_F(FileReplacement, ALinkAtThePathIsReplacedNotFollowed) {
    const auto elsewhere = folder().write("outro.txt", "not to be touched");
    const auto target = folder().path() / "saida.xml";
    fs::create_symlink(elsewhere, target);
    replaceFile(target, "answer");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(readFile(target), "answer");
    // Writing through the link would have put "answer" here.
    EXPECT_EQ(readFile(elsewhere), "not to be touched");
}

#endif

TEST_F(FileReplacement, AMissingFolderGivesItsReason) {
#ifdef _WIN32
    // Windows has a separate code for a missing folder, while POSIX reports ENOENT for any missing
    // part of a path.
    constexpr int kMissingFolder = ERROR_PATH_NOT_FOUND;
#else
    constexpr int kMissingFolder = ENOENT;
#endif
    EXPECT_EQ(errorOf([&] { replaceFile(folder().path() / "nao-existe" / "a.xml", "x"); }), kMissingFolder);
    EXPECT_THAT(namesIn(folder().path()), ::testing::IsEmpty());
}

TEST_F(FileReplacement, MoveIntoPlaceReplacesTheTarget) {
    folder().write("recibo.xml", "older");
    const auto finished = folder().write(".recibo.xml.novo", "newer");
    moveIntoPlace(finished, folder().path() / "recibo.xml");
    EXPECT_EQ(readFile(folder().path() / "recibo.xml"), "newer");
    EXPECT_THAT(namesIn(folder().path()), ::testing::ElementsAre("recibo.xml"));
}

#ifndef _WIN32
// A write cut short (a file size limit: the first write takes 200 bytes, the next one fails)
// must be reported with the reason of the failing write, and leave the old file.
TEST_F(FileReplacement, AShortWriteIsFollowedUpAndItsFailureReported) {
    const auto target = folder().write("lote.xml", "the user's batch");
    // The limit and the ignored signal belong to a process, so they are set in a child and the
    // test process keeps its own.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing us
        // Soft and hard limit in bytes. Of the 1000 bytes asked for, 200 fit and 800 remain for
        // the write that fails.
        rlimit limit{200, 200};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(errorOf([&] { replaceFile(target, std::string(1000, 'x')); }) == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself and was not killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was not reported as EFBIG";
    EXPECT_EQ(readFile(target), "the user's batch");
    // The child's partly written file must be gone as well.
    EXPECT_THAT(namesIn(folder().path()), ::testing::ElementsAre("lote.xml"));

    // Well under the limit, the same bytes are written whole.
    replaceFile(target, std::string(1000, 'x'));
    EXPECT_EQ(readFile(target), std::string(1000, 'x'));
}

TEST(FileReplacementOnAFullDisk, KeepsTheOldFileByteForByteAndLeavesNothingBehind) {
    kestrel::testing::FullDisk disk;
    // Without the mounted disk there is nothing to test, so the test is skipped with the reason
    // instead of failing.
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    const std::string original = "<TLote_GNRE>" + std::string(3000, 'g') + "</TLote_GNRE>";
    const auto target = disk.write("lote.xml", original);
    // Filled only after the original is stored, as that needs room itself.
    disk.fill();
    const int error = errorOf([&] { replaceFile(target, std::string(20000, 'n')); });
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(readFile(target), original);
    EXPECT_THAT(namesIn(disk.path()), ::testing::UnorderedElementsAre("lote.xml", "filler"));
}
#endif
