// Wiping a secret (a token's PIN) from memory before the buffer that held it is let go, in a way
// the compiler cannot leave out.
#pragma once

#include <string>

namespace kestrel::system {

// Overwrites every character of secret, then empties it.
void wipeSecret(std::string& secret);

}  // namespace kestrel::system
