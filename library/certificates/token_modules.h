// Which PKCS#11 modules the library asks for tokens: the modules p11-kit registers for this
// program (its trust module, which holds only CA certificates, left out), then those of the
// setting KESTREL32_PKCS11_MODULES, for vendors' drivers that register nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::certificates {

inline constexpr const char* kPkcs11ModulesSetting = "KESTREL32_PKCS11_MODULES";

// The paths of KESTREL32_PKCS11_MODULES: separated by ':', blanks around each cut, empty ones skipped.
std::vector<std::string> parseModuleList(std::string_view setting);

// p11-kit's registered modules (read once per process), then the setting's, each path with its
// links followed; a module named twice is kept at its first place.
std::vector<std::string> tokenModulePaths();

}  // namespace kestrel::certificates
