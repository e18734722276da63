// The reason part of "<reason> - URL:<url> - SOAPAction:<action>" for a WinHTTP error: the same
// plain Portuguese sentences as the curl transport, then the system's own text in parentheses.
#pragma once

#include <windows.h>

#include <string>

namespace kestrel {

std::string winHttpFailureText(DWORD error);

}  // namespace kestrel
