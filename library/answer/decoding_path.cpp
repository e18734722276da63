/*
 * Selects the decoding loop from a CPU test made once and an optional atomic override, which wins
 * when set. Overrides are checked with isAvailable before being stored, so decodingPath can cast
 * the value back unchecked.
 */
#include "answer/decoding_path.h"

#include <atomic>

namespace kestrel {
namespace {

#if defined(__x86_64__)
constexpr bool kVectorBuild = true;
#else
constexpr bool kVectorBuild = false;
#endif

bool cpuHasAvx2() {
#if defined(__x86_64__)
    __builtin_cpu_init();  // also when called before the constructors have run
    // GCC's check of AVX2 includes the OS's saving of the wide registers (XGETBV).
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

DecodingPath fastestPath() {
    static const DecodingPath fastest = cpuHasAvx2()   ? DecodingPath::Avx2
                                        : kVectorBuild ? DecodingPath::Sse2
                                                       : DecodingPath::Plain;
    return fastest;
}

// No enumerator has this value: they count up from 0.
constexpr int kFastest = -1;
std::atomic<int> chosen{kFastest};

}  // namespace

bool isAvailable(DecodingPath path) {
    switch (path) {
        case DecodingPath::Plain:
            return true;
        case DecodingPath::Sse2:
            return kVectorBuild;
        case DecodingPath::Avx2:
            // Avx2 ranks first in fastestPath, so it is the result whenever the CPU supports it.
            return fastestPath() == DecodingPath::Avx2;
    }
    return false;
}

DecodingPath decodingPath() {
    int path = chosen.load(std::memory_order_relaxed);
    return path == kFastest ? fastestPath() : static_cast<DecodingPath>(path);
}

void chooseDecodingPath(std::optional<DecodingPath> path) {
    // An unavailable path is not stored; it falls back to the fastest, as nullopt does.
    chosen.store(path && isAvailable(*path) ? static_cast<int>(*path) : kFastest, std::memory_order_relaxed);
}

}  // namespace kestrel
