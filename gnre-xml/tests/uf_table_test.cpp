/*
 * Checks that the state table and its two lookups agree in both directions, and that input outside
 * the table gives an empty result.
 */
#include "kestrel/gnre_xml/uf_table.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrel::gnre_xml {
namespace {

TEST(UfTable, EveryStateTranslatesBothWaysAndOnlyOnce) {
    std::set<std::string_view> letters;
    std::set<int> codes;
    for (const UfEntry& state : ufTable()) {
        EXPECT_EQ(ibgeCodeOfUf(state.letters), state.ibgeCode) << state.letters;
        EXPECT_EQ(ufOfIbgeCode(state.ibgeCode), state.letters) << state.ibgeCode;
        letters.insert(state.letters);
        codes.insert(state.ibgeCode);
    }
    // The sets drop duplicates, so 27 in each shows that no letters and no code occur twice.
    EXPECT_EQ(letters.size(), 27u);
    EXPECT_EQ(codes.size(), 27u);
    EXPECT_EQ(ibgeCodeOfUf("BA"), 29);
    EXPECT_EQ(ibgeCodeOfUf("DF"), 53);
    EXPECT_EQ(ufOfIbgeCode(35), "SP");
}

TEST(UfTable, NamesOfNoStateGiveNothing) {
    for (std::string_view letters : {"ba", "Ba", "XX", "", "BAH", " BA"}) {
        EXPECT_FALSE(ibgeCodeOfUf(letters)) << letters;
    }
    // 20, 30 and 34 are gaps between codes in use: lying between 11 and 53 is not enough.
    for (int code : {0, 10, 20, 30, 34, 54, 99, -29}) {
        EXPECT_FALSE(ufOfIbgeCode(code)) << code;
    }
}

}  // namespace
}  // namespace kestrel::gnre_xml
