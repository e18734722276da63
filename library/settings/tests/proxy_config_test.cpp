#include "settings/proxy_config.h"
#include "settings/host_program_folder.h"

#include <gtest/gtest.h>
#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/temporary_folder.h>

#include <cstdlib>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace kestrel;

TEST(ProxyConfig, UsableWithThreeLinesAndANonBlankFirstLine) {
    struct Case {
        const char* text;
        bool usable;
        const char* proxy;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"proxy:3128\r\nuser\r\nsecret\r\n", true, "proxy:3128", "user", "secret"},
        {"proxy:3128\nuser\nsecret", true, "proxy:3128", "user", "secret"},
        {"proxy:3128\ruser\rsecret\rignored\r\n", true, "proxy:3128", "user", "secret"},
        {" proxy:3128 \n u \n s p \n", true, " proxy:3128 ", " u ", " s p "},  // values as they stand
        {"proxy:3128\n\n\n", true, "proxy:3128", "", ""},
        {"proxy:3128\nuser\n", false, "", "", ""},  // two lines: a final break adds none
        {"proxy:3128\nuser", false, "", "", ""},
        {"  \t\nuser\nsecret\n", false, "", "", ""},  // blank first line
        {"\x01\x1F \nuser\nsecret\n", false, "", "", ""},
        // As a Windows editor saves it: a byte-order mark first, CR LF.
        {"\xEF\xBB\xBFproxy:3128\r\nuser\r\nsecret\r\n", true, "proxy:3128", "user", "secret"},
        {"\xEF\xBB\xBF \r\nuser\r\nsecret\r\n", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        auto config = parseProxyConfig(c.text);
        ASSERT_EQ(config.has_value(), c.usable) << ::testing::PrintToString(c.text);
        if (config) {
            EXPECT_EQ(config->proxy, c.proxy);
            EXPECT_EQ(config->userName, c.user);
            EXPECT_EQ(config->password, c.password);
        }
    }
}

TEST(ProxyConfig, IsReadFromTheHostProgramsFolder) {
    kestrel::testing::ScopedEnvironment environment;
    kestrel::testing::TemporaryFolder host;
    EXPECT_FALSE(fncLeProxyConfig(host.path()));  // no file
    host.write("proxy_config.res", "10.0.0.1:8080\r\nana\r\npw\r\n");
    auto config = fncLeProxyConfig(host.path());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->proxy, "10.0.0.1:8080");

    environment.set("KESTREL32_APP_DIR", host.path());
    EXPECT_EQ(hostProgramFolder(), host.path());
    environment.unset("KESTREL32_APP_DIR");
    // Without the setting: the folder of this test program, not the library's nor the current one.
    EXPECT_EQ(hostProgramFolder(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

#ifndef _WIN32
// A proxy_config.res that is no regular file, or a huge one, is never read: the call goes on at
// once without a proxy, as for an unreadable file.
TEST(ProxyConfig, ASpecialOrHugeFileIsNotUsedAndNeverWaitedFor) {
    kestrel::testing::TemporaryFolder host;
    const std::filesystem::path file = host.path() / "proxy_config.res";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(fncLeProxyConfig(host.path())) << "FIFO";
    std::filesystem::remove(file);
    std::filesystem::create_symlink("/dev/zero", file);
    EXPECT_FALSE(fncLeProxyConfig(host.path())) << "/dev/zero";
    std::filesystem::remove(file);
    host.write("proxy_config.res", "10.0.0.1:8080\r\nana\r\npw\r\n");
    std::filesystem::resize_file(file, 1536u << 20);  // the lines, then a hole of 1.5 GB
    EXPECT_FALSE(fncLeProxyConfig(host.path())) << "1.5 GB";
}
#endif
