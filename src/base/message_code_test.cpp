#include "base/message_code.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

TEST(MessageCode, EachTableHasItsFormAndEveryTextReadsBack) {
    const struct {
        int code;
        const char* text;
        MessageTable table;
    } cases[] = {
        {1, "ZS001", MessageTable::Main},
        {7, "ZS007", MessageTable::Main},
        {101, "ZS101", MessageTable::Main},
        {203, "ZS203", MessageTable::Main},
        {-10002, "ZSF02", MessageTable::Flags},
        {-10015, "ZSF15", MessageTable::Flags},
        {-10100, "ZSP100", MessageTable::Preprocessor},
        {-10122, "ZSP122", MessageTable::Preprocessor},
        {-10133, "ZSP133", MessageTable::Preprocessor},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(msg_code_text(c.code), c.text);
        EXPECT_EQ(msg_table_of(c.code), c.table) << c.text;
        EXPECT_EQ(msg_code_parse(c.text), c.code) << c.text;
    }
    EXPECT_EQ(msg_code_parse("zsp122"), -10122);
    EXPECT_EQ(msg_code_parse("Zsf02"), -10002);
}

TEST(MessageCode, CodesOutsideTheTablesStayReadable) {
    EXPECT_EQ(msg_table_of(-1234), MessageTable::Other);
    EXPECT_EQ(msg_code_text(-1234), "ZS-1234");
}

TEST(MessageCode, MalformedTextsNameNoCode) {
    for (const char* text : {"", "ZS", "ZS1", "ZS0101", "ZS000", "ZSF2", "ZSF002", "ZSP99",
                             "ZSP1222", "ZSX101", "XS101", "ZS10a", "ZS 10", "ZSP099"})
        EXPECT_FALSE(msg_code_parse(text).has_value()) << text;
}

}  // namespace
}  // namespace zs
