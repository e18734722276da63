// Built for Linux and, with the library's Windows tests, for Windows (run under wine).
#include "kestrel/bounded_file_read.h"

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>

using kestrel::files::FileKind;
using kestrel::files::FileRefused;
using kestrel::files::ReadRefusal;
using kestrel::files::readRegularFile;
using kestrel::files::readRegularFileIfPresent;

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr int kMissingFile = ERROR_FILE_NOT_FOUND;
constexpr int kMissingFolder = ERROR_PATH_NOT_FOUND;
#else
constexpr int kMissingFile = ENOENT;
constexpr int kMissingFolder = ENOENT;
#endif

class BoundedFileRead : public kestrel::testing::TemporaryFolderTest {};

struct Refusal {
    ReadRefusal refusal;
    FileKind kind;
};

// The refusal for a path, or nothing when it was read; a read that hangs fails the test.
std::optional<Refusal> refusalOf(const fs::path& path, std::size_t limit) {
    auto reading = std::async(std::launch::async, [&]() -> std::optional<Refusal> {
        try {
            readRegularFile(path, limit);
            return std::nullopt;
        } catch (const FileRefused& refused) {
            return Refusal{refused.refusal(), refused.kind()};
        }
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << path << " blocked the read";
        std::abort();  // the thread cannot be joined: better a clear crash than a hung suite
    }
    return reading.get();
}

int errorOf(const fs::path& path) {
    try {
        readRegularFile(path, 100);
    } catch (const std::system_error& failure) {
        return failure.code().value();
    }
    return 0;
}

}  // namespace

TEST_F(BoundedFileRead, ReadsARegularFileUpToItsBound) {
    const auto batch = folder().write("lote.xml", std::string("<a>\0b</a>", 9));
    EXPECT_EQ(readRegularFile(batch, 9), std::string("<a>\0b</a>", 9));
    EXPECT_EQ(readRegularFile(folder().write("vazio.xml", ""), 9), "");
    EXPECT_EQ(readRegularFileIfPresent(batch, 9), std::string("<a>\0b</a>", 9));
#ifndef _WIN32
    fs::create_symlink(batch, folder().path() / "atalho.xml");
    EXPECT_EQ(readRegularFile(folder().path() / "atalho.xml", 100).size(), 9u);
#endif
    try {
        readRegularFile(batch, 8);
        ADD_FAILURE() << "a file over its bound was read";
    } catch (const FileRefused& refused) {
        EXPECT_EQ(refused.refusal(), ReadRefusal::TooLarge);
        EXPECT_EQ(refused.size(), 9u);
    }
}

// Windows opens no folder as a file (ERROR_ACCESS_DENIED, as for a file one may not read): the
// folder must still be told as a folder, and a device as what it is.
TEST_F(BoundedFileRead, WhatIsNoRegularFileIsRefusedAtOnceAndToldByItsKind) {
    fs::create_directory(folder().path() / "pasta.xml");
    struct Case {
        fs::path path;
        FileKind kind;
    };
    std::vector<Case> cases = {{folder().path() / "pasta.xml", FileKind::Folder}};
#ifdef _WIN32
    cases.push_back({fs::path(L"NUL"), FileKind::PipeOrDevice});
#else
    const auto fifo = folder().path() / "fila";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder().path() / "zeros.xml");
    cases.push_back({fifo, FileKind::Fifo});
    cases.push_back({"/dev/zero", FileKind::Device});
    cases.push_back({folder().path() / "zeros.xml", FileKind::Device});
    cases.push_back({"/dev/null", FileKind::Device});
#endif
    for (const auto& c : cases) {
        const auto refusal = refusalOf(c.path, 1 << 20);
        ASSERT_TRUE(refusal.has_value()) << c.path << " was read";
        EXPECT_EQ(refusal->refusal, ReadRefusal::NotARegularFile) << c.path;
        EXPECT_EQ(refusal->kind, c.kind) << c.path;
    }
}

TEST_F(BoundedFileRead, AMissingFileGivesTheSystemsReasonOrNothingWhenAbsenceIsAnAnswer) {
    const auto missing = folder().path() / "nao-existe.xml";
    const auto inMissingFolder = folder().path() / "nao-existe" / "lote.xml";
    EXPECT_EQ(errorOf(missing), kMissingFile);
    EXPECT_EQ(errorOf(inMissingFolder), kMissingFolder);
    EXPECT_EQ(readRegularFileIfPresent(missing, 100), std::nullopt);
    EXPECT_EQ(readRegularFileIfPresent(inMissingFolder, 100), std::nullopt);
    const auto file = folder().write("arquivo", "x");
    EXPECT_EQ(readRegularFileIfPresent(file / "lote.xml", 100), std::nullopt)  // a file on the way
        << "a file where a folder should be names no file either";
}
