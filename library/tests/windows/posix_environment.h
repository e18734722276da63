// setenv/unsetenv for the shared tests built for Windows, on the C runtime's own environment
// (the one getenv reads, in the tests and in the library alike).
#pragma once

#ifdef __cplusplus
#include <cstdlib>

inline int setenv(const char* name, const char* value, int) {
    return _putenv_s(name, value);
}
// A file name as a value (std::filesystem::path::c_str() is wide on Windows).
inline int setenv(const char* name, const wchar_t* value, int) {
    wchar_t wideName[128] = {};
    for (int i = 0; name[i] != '\0' && i < 127; ++i) {
        wideName[i] = static_cast<wchar_t>(name[i]);
    }
    return _wputenv_s(wideName, value);
}
inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}
#endif
