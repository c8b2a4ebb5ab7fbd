// Arguments from a file: one a line, whole, comments and blank lines passed
// over, read in text mode.
#include "options/response_file.h"

#include <gtest/gtest.h>

#include "platform/fake_host.h"

namespace zs {
namespace {

using Words = std::vector<std::string>;

TEST(ResponseFile, OneArgumentALineTakenWhole) {
    FakeHost fake;
    const std::string long_word(700, 'D');
    fake.add_file("ZELSCAN.ARGS",
                  "# the stock keeper\r\n"
                  "DEMO\r\n"
                  "\r\n"
                  "  -rMAIN  \r\n"
                  "\t# indented comment\r\n"
                  "-dMy Sources\\Lib\r\n"
                  "-DX=#1\r\n"
                  "--ignore=ZS101\r\n"
                  "@MORE\r\n" +
                      long_word + "\r\n-w-\x1A-w+\r\n");
    EXPECT_EQ(cmd_read_response_file(fake, "zelscan.args"),
              (Words{"DEMO", "-rMAIN", "-dMy Sources\\Lib", "-DX=#1", "--ignore=ZS101", "@MORE",
                     long_word, "-w-"}));
    fake.add_file("EMPTY.ARGS", "");
    EXPECT_EQ(cmd_read_response_file(fake, "EMPTY.ARGS"), Words{});
    fake.add_file("LAST.ARGS", "-rMAIN");
    EXPECT_EQ(cmd_read_response_file(fake, "LAST.ARGS"), Words{"-rMAIN"}) << "no line end";
}

TEST(ResponseFile, AFileThatCannotBeReadGivesNone) {
    FakeHost fake;
    EXPECT_FALSE(cmd_read_response_file(fake, "NONE.ARGS"));
    fake.add_file("BAD.ARGS", "-rMAIN\n");
    fake.fail_read.insert("BAD.ARGS");
    EXPECT_FALSE(cmd_read_response_file(fake, "BAD.ARGS"));
    fake.add_file("SHUT.ARGS", "-rMAIN\n");
    fake.fail_close.insert("SHUT.ARGS");
    EXPECT_FALSE(cmd_read_response_file(fake, "SHUT.ARGS")) << "a failed close";
}

}  // namespace
}  // namespace zs
