// The library's state between calls: one result text and one certificate row for the whole
// process. Host programs call the exports from one thread at a time, so nothing here is locked.
#pragma once

#include <string>

namespace kestrel {

// The text the text forms return a pointer into; every service call replaces it.
extern std::string sResultado;

// Certificate row set by the index forms (-1 at load: default file or selection dialog).
// Set before the exchange and never reset, so later calls of any form use the same row.
extern int iIndiceCertificado;

}  // namespace kestrel
