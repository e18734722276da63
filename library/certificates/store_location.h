// Where the current user's personal store lives on Linux.
#pragma once

#include <filesystem>

namespace kestrel::certificates {

// $KESTREL32_CERT_STORE when set and not empty; otherwise ${XDG_DATA_HOME:-~/.local/share}/kestrel32/MY
// (an XDG_DATA_HOME that is not an absolute path is ignored, as the XDG rules say).
std::filesystem::path userStoreLocation();

}  // namespace kestrel::certificates
