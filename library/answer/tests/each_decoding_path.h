// Runs a check on every decoding path this build and this CPU can take, each one forced in turn.
#pragma once

#include "answer/decoding_path.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel::testing {

inline const char* nameOf(DecodingPath path) {
    switch (path) {
        case DecodingPath::Plain:
            return "plain";
        case DecodingPath::Sse2:
            return "SSE2";
        case DecodingPath::Avx2:
            return "AVX2";
    }
    return "?";
}

// check() once per available path; a failure names the path. Back to the fastest path after.
template <class Check>
void onEveryDecodingPath(Check check) {
    int taken = 0;
    for (DecodingPath path : {DecodingPath::Plain, DecodingPath::Sse2, DecodingPath::Avx2}) {
        if (!isAvailable(path)) {
            continue;
        }
        chooseDecodingPath(path);
        SCOPED_TRACE(std::string("decoding path: ") + nameOf(path));
        check();
        ++taken;
        if (::testing::Test::HasFatalFailure()) {
            break;
        }
    }
    chooseDecodingPath(std::nullopt);
    EXPECT_GE(taken, 1);
}

}  // namespace kestrel::testing
