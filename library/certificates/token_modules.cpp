#include "certificates/token_modules.h"

#include <p11-kit/p11-kit.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace kestrel::certificates {

namespace {

constexpr const char* kTrustModuleName = "p11-kit-trust";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The modules' files as p11-kit's configuration names them. Loading a module only opens its
// file: none is initialised here, and all are released at once.
std::vector<std::string> registeredModules() {
    std::vector<std::string> paths;
    CK_FUNCTION_LIST** modules = p11_kit_modules_load(nullptr, P11_KIT_MODULE_UNMANAGED);
    if (modules == nullptr) {
        return paths;
    }
    for (CK_FUNCTION_LIST** module = modules; *module != nullptr; ++module) {
        char* name = p11_kit_module_get_name(*module);
        char* file = p11_kit_module_get_filename(*module);
        if (file != nullptr && (name == nullptr || std::strcmp(name, kTrustModuleName) != 0)) {
            paths.emplace_back(file);
        }
        std::free(name);
        std::free(file);
    }
    p11_kit_modules_release(modules);
    return paths;
}

// The file itself, links followed, so one module named by two paths is loaded once; a name the
// loader looks up on its own path stays as it is.
std::string resolved(const std::string& path) {
    std::error_code error;
    std::filesystem::path file = std::filesystem::canonical(path, error);
    return error ? path : file.string();
}

}  // namespace

std::vector<std::string> parseModuleList(std::string_view setting) {
    std::vector<std::string> paths;
    while (!setting.empty()) {
        std::size_t colon = setting.find(':');
        std::string_view path = trimmed(setting.substr(0, colon));
        if (!path.empty()) {
            paths.emplace_back(path);
        }
        setting = colon == std::string_view::npos ? std::string_view() : setting.substr(colon + 1);
    }
    return paths;
}

std::vector<std::string> tokenModulePaths() {
    static const std::vector<std::string> registered = registeredModules();
    std::vector<std::string> paths;
    const char* setting = std::getenv(kPkcs11ModulesSetting);
    std::vector<std::string> given = parseModuleList(setting ? setting : "");
    for (const std::vector<std::string>* list :
         {&registered, static_cast<const std::vector<std::string>*>(&given)}) {
        for (const std::string& path : *list) {
            std::string file = resolved(path);
            if (std::find(paths.begin(), paths.end(), file) == paths.end()) {
                paths.push_back(std::move(file));
            }
        }
    }
    return paths;
}

}  // namespace kestrel::certificates
