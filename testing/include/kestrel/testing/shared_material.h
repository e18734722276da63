// The public GNRE material (official schemas and sample messages) that some tests read. It lives
// outside this tree, in the folder named by KESTREL_SHARED_DIR: the environment variable when set
// (ctest sets it), else the path configured in CMake. Without it those tests are skipped, each with
// one line naming the folder, and every other test still runs.
//
// Header only and free of any test framework, so gtest and QtTest suites both use it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef KESTREL_SHARED_DIR
#error "KESTREL_SHARED_DIR must name the shared folder (kestrel_add_gtest and kestrel_add_qttest define it)"
#endif

namespace kestrel::testing {

// <shared>/gnre, whether it exists or not.
inline std::filesystem::path sharedGnreFolder() {
    const char* fromEnvironment = std::getenv("KESTREL_SHARED_DIR");
    const bool set = fromEnvironment != nullptr && *fromEnvironment != '\0';
    return std::filesystem::path(set ? fromEnvironment : KESTREL_SHARED_DIR) / "gnre";
}

inline bool haveSharedGnreFolder() {
    std::error_code error;
    return std::filesystem::is_directory(sharedGnreFolder() / "samples", error) &&
           std::filesystem::is_directory(sharedGnreFolder() / "xsd", error);
}

// The one line a skipped test prints.
inline std::string sharedGnreFolderMissing() {
    return "ignorado: falta a pasta " + sharedGnreFolder().lexically_normal().string() +
           " (schemas e exemplos públicos da GNRE; veja \"A pasta shared/\" no README)";
}

// <shared>/nfe: the NF-e schemas and sample invoices, whether it exists or not.
inline std::filesystem::path sharedNfeFolder() {
    return sharedGnreFolder().parent_path() / "nfe";
}

inline bool haveSharedNfeFolder() {
    std::error_code error;
    return std::filesystem::is_directory(sharedNfeFolder() / "samples", error);
}

inline std::string sharedNfeFolderMissing() {
    return "ignorado: falta a pasta " + sharedNfeFolder().lexically_normal().string() +
           " (schemas e exemplos públicos de NF-e)";
}

}  // namespace kestrel::testing

// At the top of a gtest test (or in SetUp) that reads the shared material.
#define KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE()                           \
    do {                                                                   \
        if (!::kestrel::testing::haveSharedGnreFolder()) {                 \
            GTEST_SKIP() << ::kestrel::testing::sharedGnreFolderMissing(); \
        }                                                                  \
    } while (false)

// At the top of a QtTest function (or its _data function) that reads the shared material.
#define KESTREL_QSKIP_WITHOUT_SHARED_GNRE()                               \
    do {                                                                  \
        if (!::kestrel::testing::haveSharedGnreFolder()) {                \
            QSKIP(::kestrel::testing::sharedGnreFolderMissing().c_str()); \
        }                                                                 \
    } while (false)

// At the top of a gtest test that reads the shared NF-e samples.
#define KESTREL_GTEST_SKIP_WITHOUT_SHARED_NFE()                           \
    do {                                                                  \
        if (!::kestrel::testing::haveSharedNfeFolder()) {                 \
            GTEST_SKIP() << ::kestrel::testing::sharedNfeFolderMissing(); \
        }                                                                 \
    } while (false)

// At the top of a QtTest function that reads the shared NF-e samples.
#define KESTREL_QSKIP_WITHOUT_SHARED_NFE()                               \
    do {                                                                 \
        if (!::kestrel::testing::haveSharedNfeFolder()) {                \
            QSKIP(::kestrel::testing::sharedNfeFolderMissing().c_str()); \
        }                                                                \
    } while (false)
