// The library's state between calls. Host programs may call the exports from several threads at
// once: each thread has its own result text, and the certificate row is one for the process.
#pragma once

#include <atomic>
#include <string>

namespace kestrel {

// The calling thread's result text: the text forms return a pointer into it, and every service
// call made on that thread replaces it. Another thread's calls never touch it, so the pointer a
// thread was given stays valid until that thread calls again (or ends, or the library is unloaded).
extern thread_local std::string sResultado;

// Certificate row set by the index forms (-1 at load: default file or selection dialog), for the
// whole process. Set before the exchange and never reset: later calls of the plain and file forms
// use the row last set, taken once when they start. An index call always presents the row it was
// given, whatever another thread sets meanwhile.
extern std::atomic<int> iIndiceCertificado;

}  // namespace kestrel
