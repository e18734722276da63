/*
 * Defines the per-thread result text and the process-wide certificate row.
 */
#include "exports/library_state.h"

namespace kestrel {

thread_local std::string sResultado;
std::atomic<int> iIndiceCertificado{-1};

}  // namespace kestrel
