#include "system/bounded_file.h"

namespace kestrel::system {

std::string limitText(std::size_t limit) {
    if (limit >= 1024 * 1024 && limit % (1024 * 1024) == 0) {
        return std::to_string(limit / (1024 * 1024)) + " MB";
    }
    if (limit >= 1024 && limit % 1024 == 0) {
        return std::to_string(limit / 1024) + " KB";
    }
    return std::to_string(limit) + " bytes";
}

}  // namespace kestrel::system
