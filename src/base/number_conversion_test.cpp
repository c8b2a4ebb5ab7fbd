#include "base/number_conversion.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

TEST(ParseInt16, Table) {
    struct Row {
        const char* text;
        int base;
        bool ok;
        int value;      // result after the call (0 or 1 on failure)
        int end_index;  // where the number ended, on success
    } rows[] = {
        {"32759", 10, true, 32759, 5}, {"32760", 10, false, 1, 0}, {"-12", 16, false, 0, 0},
        {"12x", 10, false, 0, 0},      {"12 x", 10, true, 12, 2},  {"  -42\t", 10, true, -42, 5},
        {"- 5", 10, true, 0, 1},       {"", 10, false, 0, 0},      {"-", 10, false, 0, 0},
        {"ff", 16, true, 255, 2},      {"FF", 16, true, 255, 2},   {"g", 16, false, 0, 0},
        {"10", 1, false, 0, 0},        {"10", 33, false, 0, 0},    {"v", 32, true, 31, 1},
        {"\n7", 10, true, 7, 2},
    };
    for (const Row& r : rows) {
        std::int16_t v = 99;
        const char* end = txt_parse_int16(r.text, &v, r.base);
        EXPECT_EQ(end != nullptr, r.ok) << r.text;
        EXPECT_EQ(v, r.value) << r.text;
        if (r.ok && end) {
            EXPECT_EQ(end - r.text, r.end_index) << r.text;
        }
    }
}

TEST(ParseWider, LimitsAndSign) {
    std::int32_t v32;
    EXPECT_NE(txt_parse_int32("2147483639", &v32, 10), nullptr);
    EXPECT_EQ(v32, 2147483639);
    EXPECT_EQ(txt_parse_int32("2147483640", &v32, 10), nullptr);
    EXPECT_EQ(v32, 1);
    EXPECT_NE(txt_parse_int32("-100000", &v32, 10), nullptr);
    EXPECT_EQ(v32, -100000);
    std::uint32_t u;
    EXPECT_NE(txt_parse_uint32("FFFFFFE0", &u, 16), nullptr);
    EXPECT_EQ(u, 0xFFFFFFE0u);
    // The limit test before each digit refuses the last few values of the range.
    EXPECT_EQ(txt_parse_uint32("FFFFFFF0", &u, 16), nullptr);
    EXPECT_EQ(u, 1u);
    EXPECT_EQ(txt_parse_uint32("-1", &u, 10), nullptr) << "no sign for the unsigned reader";
    EXPECT_NE(txt_parse_uint32("4294967289", &u, 10), nullptr);
    EXPECT_EQ(txt_parse_uint32("4294967290", &u, 10), nullptr);
    EXPECT_EQ(u, 1u);
}

}  // namespace
}  // namespace zs
