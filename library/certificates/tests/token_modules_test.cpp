// Which PKCS#11 modules are asked for tokens: p11-kit's (never its trust module) and the setting's.
#include "certificates/token_modules.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/temporary_folder.h>

namespace kestrel::certificates {
namespace {

using ::testing::ElementsAre;

// Blanks are trimmed after the cut at each colon, so " /a.so :: /b.so :" gives "/a.so", an empty
// piece and "/b.so"; the empty piece is dropped, and the last colon leaves nothing to read.
TEST(TokenModulesTest, TheSettingIsAListOfPathsSeparatedByColons) {
    const struct {
        const char* setting;
        std::vector<std::string> paths;
    } cases[] = {
        {"", {}},
        {"/usr/lib/libeToken.so", {"/usr/lib/libeToken.so"}},
        {"/a.so:/b.so", {"/a.so", "/b.so"}},
        {" /a.so :: /b.so :", {"/a.so", "/b.so"}},
        {"opensc-pkcs11.so", {"opensc-pkcs11.so"}},  // the loader's own search path
    };
    for (const auto& given : cases) {
        EXPECT_EQ(parseModuleList(given.setting), given.paths) << given.setting;
    }
}

TEST(TokenModulesTest, TheSettingsModulesComeAfterP11KitsAndEachOnce) {
    testing::TemporaryFolder folder;
    // An empty file is enough because listing only resolves paths, but it must exist: canonical()
    // fails on a missing file and the name would stay as written.
    const std::filesystem::path vendor = folder.write("libfornecedor.so", "");
    std::filesystem::create_symlink(vendor, folder.path() / "libfornecedor.so.1");
    testing::ScopedEnvironment environment;
    environment.unset(kPkcs11ModulesSetting);
    // The registered modules depend on the machine, so the checks below compare with this list
    // instead of fixed names.
    const std::vector<std::string> registered = tokenModulePaths();
    EXPECT_TRUE(std::none_of(registered.begin(), registered.end(), [](const std::string& path) {
        return path.find("p11-kit-trust") != std::string::npos;
    })) << "the trust module holds CA certificates only";

    environment.set(kPkcs11ModulesSetting,
                    vendor.string() + ":" + (folder.path() / "libfornecedor.so.1").string() + ":outro.so");
    std::vector<std::string> paths = tokenModulePaths();
    // Three names add two entries, since the link resolves to the vendor file already listed.
    ASSERT_EQ(paths.size(), registered.size() + 2);
    EXPECT_TRUE(std::equal(registered.begin(), registered.end(), paths.begin()));
    // No such file is found from the working directory, so "outro.so" keeps its bare name.
    EXPECT_THAT(std::vector<std::string>(paths.end() - 2, paths.end()),
                ElementsAre(std::filesystem::canonical(vendor).string(), "outro.so"));
}

}  // namespace
}  // namespace kestrel::certificates
