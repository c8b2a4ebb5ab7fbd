#include "platform/text_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace zs {
namespace {

using namespace std::string_literals;

TEST(TextDecode, DropsOnlyCarriageReturnsBeforeLineFeedsAndEndsAtCtrlZ) {
    struct Case {
        std::string raw;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"A\r\nB\r\n", "A\nB\n"},
        {"A\rB", "A\rB"},        // a lone CR stays
        {"A\r", "A\r"},          // also at the very end
        {"A\r\r\nB", "A\r\nB"},  // only the CR next to the LF goes
        {"\r\n\r\n", "\n\n"},
        {"A\nB\x1A\r\nC", "A\nB"},  // Ctrl-Z ends the text
        {"\x1A"
         "A",
         ""},
        {"A\0B\r\n"s, "A\0B\n"s},  // other bytes pass through
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat_text_decode(c.raw), c.text) << testing::PrintToString(c.raw);
}

}  // namespace
}  // namespace zs
