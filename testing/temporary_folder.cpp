/*
 * Gives a test a directory of its own, created under a fresh name and removed with its contents
 * when the object is destroyed. Files are written and read in binary mode, so the bytes read back
 * equal the bytes written on each platform.
 */
#include "kestrel/testing/temporary_folder.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace kestrel::testing {

#ifdef _WIN32
// The Windows test programs (run under wine): no mkdtemp there, so a fresh name is tried until
// one is free.
TemporaryFolder::TemporaryFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("kestrel-test-" + std::to_string(random()));
        // create_directory returns false, without throwing, when the name is already taken; the
        // loop then draws another number.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}
#else
TemporaryFolder::TemporaryFolder() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string, which
    // afterwards holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}
#endif

TemporaryFolder::~TemporaryFolder() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Only joins the paths and creates nothing. The name should be relative: joining an absolute path
// would replace the folder.
std::string TemporaryFolder::file(std::string_view name) const {
    return (path_ / name).string();
}

std::filesystem::path TemporaryFolder::write(std::string_view name, std::string_view bytes) const {
    std::filesystem::path target = path_ / name;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream buffers its output, so a failed write may show only on flushing; testing after
    // flush() catches both cases.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + target.string());
    }
    return target;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path.string());
    }
    std::ostringstream bytes;
    // For an empty file this insertion sets the failbit of the string stream, yet str() still
    // returns the empty string, which is the right content.
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace kestrel::testing
