#include "ui/user_interface_choice.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <dlfcn.h>

#include "ui/headless_user_interface.h"
#include "ui/x_display_probe.h"

namespace kestrel::ui {

namespace {

UserInterface* testInterface = nullptr;

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

std::string_view requestedInterface() {
    const char* value = std::getenv("KESTREL32_UI");
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// An X display is asked first: Qt would abort the host on one that does not answer.
bool displayAvailable() {
    if (isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM")) {
        return true;
    }
    return isSet("DISPLAY") && xDisplayReachable(std::getenv("DISPLAY"));
}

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

// The Qt interface, or null with a note on standard error when the plugin is not usable. The
// plugin is never unloaded and its interface object is never deleted: Qt does not survive being
// unloaded from a running process, and the object holds nothing.
UserInterface* loadQtInterface() {
    using Factory = UserInterface* (*)();
    static UserInterface* loaded = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        void* handle = openPlugin();
        auto factory =
            handle != nullptr ? reinterpret_cast<Factory>(dlsym(handle, kQtPluginFactory)) : nullptr;
        if (factory != nullptr) {
            loaded = factory();
        } else {
            const char* reason = dlerror();
            std::fprintf(stderr, "kestrel32: interface gráfica indisponível (%s); janelas seguem sem tela.\n",
                         reason != nullptr ? reason : kQtPluginFile);
        }
    }
    return loaded;
}

}  // namespace

UserInterface& chosenUserInterface() {
    static HeadlessUserInterface headless;
    if (testInterface != nullptr) {
        return *testInterface;
    }
    const std::string_view requested = requestedInterface();
    if (requested == "headless" || (requested != "qt" && !displayAvailable())) {
        return headless;
    }
    UserInterface* qt = loadQtInterface();
    return qt != nullptr ? *qt : headless;
}

void setUserInterfaceForTesting(UserInterface* userInterface) {
    testInterface = userInterface;
}

}  // namespace kestrel::ui
