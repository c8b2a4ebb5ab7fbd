#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

TEST(Wildcard, MatchesWholeNamesWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.ZEL", "MAIN.ZEL", true},
        {"*.ZEL", "main.zel", true},
        {"*.zel", "MAIN.ZEL", true},
        {"*.ZEL", "MAIN.ZELX", false},
        {"*.ZEL", "ZEL", false},
        {"*", "", true},
        {"*", "ANY.THING", true},
        {"", "", true},
        {"", "A", false},
        {"?.ZEL", "A.ZEL", true},
        {"?.ZEL", ".ZEL", false},
        {"?.ZEL", "AB.ZEL", false},
        {"NODOT*", "NODOT", true},
        {"A*B*C", "AXXBYYC", true},
        {"A*B*C", "AXXBYYCB", false},
        {"*AB", "AAB", true},  // the star must give back characters
        {"*A*A*A", "AAB", false},
        {"M??N.*", "MAIN.ZEL", true},
        {"**.Z", "X.Z", true},
        {"\xC4*", "\xC4X", true},  // bytes above 0x7F compare as themselves
        {"\xE4", "\xC4", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat_wild_match(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

// Backtracking is bounded: a pathological pattern finishes at once.
TEST(Wildcard, ManyStarsStayFast) {
    std::string pattern, name(2000, 'A');
    for (int i = 0; i < 50; ++i)
        pattern += "*A";
    pattern += "B";
    EXPECT_FALSE(plat_wild_match(pattern, name));
}

// Upper-case names in order; names that differ only in case on the host
// keep the byte order of their spellings, whatever order they came in.
TEST(Wildcard, SearchOrderIsTheSameOnEveryHost) {
    std::vector<DirEntry> found = plat_dir_order(
        {{"mixed.zel", 2}, {"b.zel", 0}, {"Sub", ATTR_DIRECTORY}, {"Mixed.Zel", 0}, {"A.ZEL", 0}});
    std::string order;
    for (const DirEntry& e : found)
        order += e.name + ":" + std::to_string(e.attributes) + " ";
    EXPECT_EQ(order, "A.ZEL:0 B.ZEL:0 MIXED.ZEL:0 MIXED.ZEL:2 SUB:16 ");
}

}  // namespace
}  // namespace zs
