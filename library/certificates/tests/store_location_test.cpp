/*
 * Checks which folder userStoreLocation() picks for given environment settings. Each row of a
 * table supplies two variables and the path expected; the loop applies them through a guard under
 * a fixed HOME, asks for the location and compares. The guard undoes its changes at the end of
 * each pass, so no row sees the settings of another.
 */
#include "certificates/store_location.h"

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

namespace kestrel::certificates {
namespace {

// Sets or clears environment variables for one test and restores them afterwards.
class EnvironmentGuard {
public:
    // The old value is copied before the change, since setenv may invalidate the pointer getenv
    // gave. Only the pointer to the name is kept, so the name must outlive the guard, as a literal
    // does.
    void set(const char* name, std::optional<std::string> value) {
        if (const char* old = std::getenv(name)) {
            saved_.emplace_back(name, std::string(old));
        } else {
            saved_.emplace_back(name, std::nullopt);
        }
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~EnvironmentGuard() {
        // Undone in reverse order: if a name was set twice, the value saved first is written last
        // and wins.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            it->second ? ::setenv(it->first, it->second->c_str(), 1) : ::unsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

struct LocationCase {
    std::optional<std::string> certStore;
    std::optional<std::string> dataHome;
    std::string expected;
};

TEST(StoreLocationTest, FollowsTheSettingThenTheXdgDataFolder) {
    // An empty KESTREL32_CERT_STORE counts as unset, and a relative XDG_DATA_HOME is passed over
    // in favour of the folder under HOME.
    const LocationCase cases[] = {
        {"/srv/certificados", "/data", "/srv/certificados"},
        {"", "/data", "/data/kestrel32/MY"},
        {std::nullopt, "/data", "/data/kestrel32/MY"},
        {std::nullopt, "relativo/dados", "/home/clara/.local/share/kestrel32/MY"},
        {std::nullopt, "", "/home/clara/.local/share/kestrel32/MY"},
        {std::nullopt, std::nullopt, "/home/clara/.local/share/kestrel32/MY"},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EnvironmentGuard environment;
        environment.set("HOME", "/home/clara");
        environment.set("KESTREL32_CERT_STORE", c.certStore);
        environment.set("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(userStoreLocation(), std::filesystem::path(c.expected));
    }
}

}  // namespace
}  // namespace kestrel::certificates
