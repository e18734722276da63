#include "kestrel/bounded_file_read.h"

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>

using kestrel::files::FileRefused;
using kestrel::files::ReadRefusal;
using kestrel::files::readRegularFile;

namespace fs = std::filesystem;

namespace {

class BoundedFileRead : public kestrel::testing::TemporaryFolderTest {};

// The refusal for a path, or nothing when it was read; a read that hangs fails the test.
std::optional<ReadRefusal> refusalOf(const fs::path& path, std::size_t limit) {
    auto reading = std::async(std::launch::async, [&]() -> std::optional<ReadRefusal> {
        try {
            readRegularFile(path, limit);
            return std::nullopt;
        } catch (const FileRefused& refused) {
            return refused.refusal();
        }
    });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << path << " blocked the read";
        std::abort();  // the thread cannot be joined: better a clear crash than a hung suite
    }
    return reading.get();
}

}  // namespace

TEST_F(BoundedFileRead, ReadsARegularFileUpToItsBound) {
    const auto batch = folder().write("lote.xml", std::string("<a>\0b</a>", 9));
    EXPECT_EQ(readRegularFile(batch, 9), std::string("<a>\0b</a>", 9));
    EXPECT_EQ(readRegularFile(folder().write("vazio.xml", ""), 9), "");
    fs::create_symlink(batch, folder().path() / "atalho.xml");
    EXPECT_EQ(readRegularFile(folder().path() / "atalho.xml", 100).size(), 9u);
    try {
        readRegularFile(batch, 8);
        ADD_FAILURE() << "a file over its bound was read";
    } catch (const FileRefused& refused) {
        EXPECT_EQ(refused.refusal(), ReadRefusal::TooLarge);
        EXPECT_EQ(refused.size(), 9u);
    }
}

TEST_F(BoundedFileRead, WhatIsNoRegularFileIsRefusedAtOnce) {
    const auto fifo = folder().path() / "fila";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder().path() / "zeros.xml");
    fs::create_directory(folder().path() / "pasta.xml");
    for (const fs::path& path : {fifo, fs::path("/dev/zero"), folder().path() / "zeros.xml",
                                 folder().path() / "pasta.xml", fs::path("/dev/null")}) {
        EXPECT_EQ(refusalOf(path, 1 << 20), ReadRefusal::NotARegularFile) << path;
    }
}

TEST_F(BoundedFileRead, AMissingFileGivesTheSystemsReason) {
    try {
        readRegularFile(folder().path() / "nao-existe.xml", 100);
        ADD_FAILURE() << "a missing file was read";
    } catch (const std::system_error& failure) {
        EXPECT_EQ(failure.code().value(), ENOENT);
    }
}
