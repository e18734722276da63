// Environment variables set or removed for one test and put back as they were when the guard goes
// away, also when a failed assertion ends the test early: what one test sets never leaks into the
// next. Declare the guard before anything that reads the variables.
//
// Header only; on Windows the test programs supply setenv/unsetenv
// (library/tests/windows/posix_environment.h).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::testing {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* name, const char* value) {
        remember(name);
        ::setenv(name, value, 1);
    }
    void set(const char* name, const std::string& value) { set(name, value.c_str()); }
    // A file name as it is (wide on Windows).
    void set(const char* name, const std::filesystem::path& value) {
        remember(name);
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        ::unsetenv(name);
    }

private:
    // The value before the first change only: later changes are undone with it.
    void remember(const char* name) {
        for (const auto& [saved, value] : saved_) {
            if (saved == name) {
                return;
            }
        }
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace kestrel::testing
