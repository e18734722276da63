#include "settings/host_program_folder.h"

#include "system/executable_folder.h"
#include "system/host_path.h"

namespace kestrel {

std::filesystem::path hostProgramFolder() {
    std::filesystem::path setting = system::pathSetting("KESTREL32_APP_DIR");
    return setting.empty() ? system::executableFolder() : setting;
}

}  // namespace kestrel
