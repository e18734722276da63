// Which loop decodes an answer for a single-byte page. They all give the same text; the vector
// ones scan and copy many bytes at once and need the CPU's instructions, which are looked up at
// run time, so the library itself is built for the baseline CPU and still runs on any.
#pragma once

#include <optional>

namespace kestrel {

enum class DecodingPath {
    Plain,  // bytes and words only: 32-bit builds, other CPUs
    Sse2,   // 16 bytes at a time: every x86-64 CPU
    Avx2,   // 32 bytes at a time: x86-64 CPUs with AVX2 and BMI2 (and an OS that saves their registers)
};

// Whether this build and this CPU can run the path.
bool isAvailable(DecodingPath path);

// The path decodings take: the fastest available one, unless one was chosen.
DecodingPath decodingPath();

// For the tests, which run every available path: makes decodings take `path` (which must be
// available), or the fastest one again with nullopt. Not a setting users see.
void chooseDecodingPath(std::optional<DecodingPath> path);

}  // namespace kestrel
