// The public GNRE schemas and samples the tests read from ../shared/gnre, or from
// $KESTREL_SHARED_DIR. A test that needs them skips when the folder is absent.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kestrel::validation::testing {

inline std::filesystem::path sharedGnreFolder() {
    const char* chosen = std::getenv("KESTREL_SHARED_DIR");
    return std::filesystem::path(chosen && *chosen ? chosen : KESTREL_SHARED_DIR) / "gnre";
}

inline std::filesystem::path sharedSample(const std::string& name) {
    return sharedGnreFolder() / "samples" / name;
}

#define KESTREL_REQUIRE_SHARED_FILES()                                                                    \
    do {                                                                                                  \
        if (!std::filesystem::is_directory(::kestrel::validation::testing::sharedGnreFolder() / "xsd")) { \
            GTEST_SKIP() << "no GNRE schemas at " << ::kestrel::validation::testing::sharedGnreFolder();  \
        }                                                                                                 \
    } while (false)

}  // namespace kestrel::validation::testing
