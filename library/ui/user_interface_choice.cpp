#include "ui/user_interface_choice.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include <dlfcn.h>

#include "ui/headless_user_interface.h"
#include "ui/qt_platform_choice.h"

namespace kestrel::ui {

namespace {

UserInterface* testInterface = nullptr;

// The folder of the shared object this code is linked into.
std::filesystem::path ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&chosenUserInterface), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return std::filesystem::path(info.dli_fname).parent_path();
}

void* openPlugin() {
    const std::filesystem::path beside = ownFolder() / kQtPluginFile;
    if (void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        return handle;
    }
    return dlopen(kQtPluginFile, RTLD_NOW | RTLD_LOCAL);
}

using PlatformSetter = void (*)(const char*);

// The Qt interface, or null with a note on standard error when the plugin is not usable. The
// plugin is never unloaded and its interface object is never deleted: Qt does not survive being
// unloaded from a running process, and the object holds nothing. Calls of several threads load it
// once.
UserInterface* loadQtInterface(PlatformSetter& usePlatform) {
    using Factory = UserInterface* (*)();
    static std::mutex loading;
    static UserInterface* loaded = nullptr;
    static PlatformSetter setter = nullptr;
    static bool tried = false;
    std::lock_guard lock(loading);
    if (!tried) {
        tried = true;
        void* handle = openPlugin();
        auto factory =
            handle != nullptr ? reinterpret_cast<Factory>(dlsym(handle, kQtPluginFactory)) : nullptr;
        setter =
            handle != nullptr ? reinterpret_cast<PlatformSetter>(dlsym(handle, kQtPluginPlatform)) : nullptr;
        if (factory != nullptr && setter != nullptr) {
            loaded = factory();
        } else {
            const char* reason = dlerror();
            std::fprintf(stderr, "kestrel32: interface gráfica indisponível (%s); janelas seguem sem tela.\n",
                         reason != nullptr ? reason : kQtPluginFile);
        }
    }
    usePlatform = setter;
    return loaded;
}

}  // namespace

UserInterface& chosenUserInterface() {
    static HeadlessUserInterface headless;
    if (testInterface != nullptr) {
        return *testInterface;
    }
    const std::optional<std::string> platform =
        qtPlatformFor(DisplaySettings::fromEnvironment(), DisplayProbes::real());
    if (!platform) {
        return headless;
    }
    PlatformSetter usePlatform = nullptr;
    UserInterface* qt = loadQtInterface(usePlatform);
    if (qt == nullptr) {
        return headless;
    }
    usePlatform(platform->c_str());  // Qt gets the platform that was checked, never its own guess
    return *qt;
}

void setUserInterfaceForTesting(UserInterface* userInterface) {
    testInterface = userInterface;
}

}  // namespace kestrel::ui
