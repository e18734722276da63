// Puts a test certificate with its key into the current user's "MY" store, as importing a .pfx
// in Windows does (wine keeps the store in its prefix).
#pragma once

#include <filesystem>
#include <string>

namespace kestrel::test {

// Imports the .pfx and returns the row of its certificate in the store's enumeration order.
// Throws std::runtime_error when the file cannot be imported.
int importIntoPersonalStore(const std::filesystem::path& pfx, const std::string& password);

// The number of certificates in the store.
int personalStoreSize();

}  // namespace kestrel::test
