// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes away. Tests write their files here, never beside the sources.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::testing {

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // path() / name, as a string (what C exports take).
    std::string file(std::string_view name) const;
    // Writes bytes as they are (no line-end translation) and returns the file's path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// Reads a whole file as bytes; throws std::runtime_error when it cannot be opened.
std::string readFile(const std::filesystem::path& path);

// A gtest fixture holding one TemporaryFolder per test.
class TemporaryFolderTest : public ::testing::Test {
protected:
    const TemporaryFolder& folder() const { return folder_; }

private:
    TemporaryFolder folder_;
};

}  // namespace kestrel::testing
