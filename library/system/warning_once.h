// The library's warnings on standard error ("kestrel32: aviso: ..."). A setting that is read at
// every call (a log, a settings file) would repeat the same warning call after call: each text is
// written the first time this process meets it only.
#pragma once

#include <string>

namespace kestrel::system {

void warnOnce(const std::string& text);

}  // namespace kestrel::system
