#include "options/flag_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/settings.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

struct Message {
    int code;
    int severity;
    std::string text;
};

// Keeps the parser's messages; every one of them is unpositioned.
struct Capture : MessageSink {
    void message(int code, int severity, const Position& at, std::string_view text) override {
        EXPECT_EQ(at.file_name, "");
        EXPECT_EQ(at.host_path, "");
        EXPECT_EQ(at.line, -1);
        messages.push_back({code, severity, std::string(text)});
    }
    std::vector<Message> messages;
};

class FlagParser : public ::testing::Test {
  protected:
    int parse(std::vector<const char*> args) {
        args.insert(args.begin(), "zelscan");
        return cmd_parse_args(static_cast<int>(args.size()), args.data(), "-", switches, texts,
                              capture);
    }
    FakeHost fake;
    Settings settings;
    SettingsFlags flags{settings};
    const FlagSpec* switches = flags.switches.data();
    const TextFlagSpec* texts = flags.texts.data();
    Capture capture;
    std::vector<Message>& messages = capture.messages;
};

TEST_F(FlagParser, PlusMinusRows) {
    struct Row {
        const char* arg;
        int status;
        int value;
        const char* text;
    } rows[] = {
        {"-g", CMD_OK, 1, nullptr},
        {"-g+", CMD_OK, 1, nullptr},
        {"-g-", CMD_OK, 0, nullptr},
        {"-gx", -10004, 0, "Expected + or - after '-g' flag"},
        {"-g+x", -10003, 0, "Unexpected characters after '-g' flag"},
    };
    for (const Row& r : rows) {
        messages.clear();
        settings.rigorous_globals = 0;
        EXPECT_EQ(parse({r.arg}), r.status) << r.arg;
        EXPECT_EQ(settings.rigorous_globals, r.value) << r.arg;
        if (r.text) {
            ASSERT_EQ(messages.size(), 1u) << r.arg;
            EXPECT_EQ(messages[0].text, r.text);
            EXPECT_EQ(messages[0].severity, 2);
        } else {
            EXPECT_TRUE(messages.empty()) << r.arg;
        }
    }
}

TEST_F(FlagParser, PrefixMatchingInTableOrder) {
    EXPECT_EQ(parse({"-debug"}), CMD_OK);
    EXPECT_EQ(settings.debug_mode, 1);
    EXPECT_TRUE(settings.source_paths.empty());
    EXPECT_EQ(parse({"-debugging"}), -10003);
    EXPECT_EQ(messages.back().text, "Unexpected characters after '-debug' flag");
    EXPECT_EQ(parse({"-dx"}), CMD_OK);
    ASSERT_EQ(settings.source_paths.size(), 1u);
    EXPECT_EQ(settings.source_paths[0], "x");
    EXPECT_EQ(parse({"-tdkwa"}), CMD_OK);
    EXPECT_EQ(settings.target_machine, 0x20);
    EXPECT_EQ(parse({"-tdk", "-t?"}), CMD_OK);
    EXPECT_EQ(settings.target_machine, TARGET_WORK_OUT);
    EXPECT_EQ(parse({"-t?", "-tdk"}), CMD_OK);
    EXPECT_EQ(settings.target_machine, 0x04);
}

TEST_F(FlagParser, NumbersInDecimalAndHex) {
    struct Row {
        const char* arg;
        int status;
        int value;
    } rows[] = {
        {"-c0x50", CMD_OK, 80}, {"-c0x84", CMD_OK, 132}, {"-c0x", -10005, 0}, {"-c", -10005, 0},
        {"-c40000", -10005, 1}, {"-c-5", CMD_OK, -5},    {"-T0", CMD_OK, 10},
    };
    for (const Row& r : rows) {
        messages.clear();
        EXPECT_EQ(parse({r.arg}), r.status) << r.arg;
        if (r.arg[1] == 'c') {
            EXPECT_EQ(settings.print_columns, r.value) << r.arg;
        }
        if (r.status == -10005) {
            EXPECT_EQ(messages.back().text, "Could not convert number following '-c' flag");
        }
    }
    EXPECT_EQ(settings.odb_threshold, 0);
}

TEST_F(FlagParser, HelpStopsWithoutMessage) {
    EXPECT_EQ(parse({"MAIN", "?", "-bogus"}), CMD_HELP);
    EXPECT_TRUE(messages.empty()) << "arguments after help are not looked at";
    EXPECT_EQ(parse({"-?x"}), CMD_HELP);
    EXPECT_EQ(parse({"?anything"}), CMD_HELP);
}

TEST_F(FlagParser, TextRowsAndTheirLimits) {
    EXPECT_EQ(parse({"-d"}), -10007);
    EXPECT_EQ(messages.back().text, "No text given after '-d' flag");
    EXPECT_EQ(parse({"-rABCDEFGHIJKLMN"}), -10006);
    EXPECT_EQ(messages.back().text, "Text following '-r' flag is too long");
    EXPECT_EQ(parse({"-rABCDEFGHIJKLM"}), CMD_OK);
    std::string arg128(128, 'A'), arg127(127, 'B');
    EXPECT_EQ(parse({arg128.c_str()}), -10015);
    EXPECT_EQ(messages.back().text, "Argument too long");
    EXPECT_EQ(parse({arg127.c_str()}), CMD_OK);
    EXPECT_EQ(parse({"-"}), -10002);
    EXPECT_EQ(messages.back().text, "Unknown flag '-'");
}

TEST_F(FlagParser, MaximumCountsEndTheParse) {
    EXPECT_EQ(parse({"A", "B", "C", "-bogus"}), -10013);
    EXPECT_EQ(messages.back().text, "Too many arguments given");
    EXPECT_EQ(settings.input_files.size(), 2u);
    messages.clear();
    EXPECT_EQ(parse({"-bX", "-bY", "-bZ", "-bogus"}), -10009);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "A maximum of 2 '-b' flags may be given");
}

TEST_F(FlagParser, LaterErrorReplacesEarlierAndParseGoesOn) {
    EXPECT_EQ(parse({"-x", "-gq", "-w-"}), -10004);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(settings.warnings_enabled, 0) << "arguments after a failure are still applied";
}

TEST_F(FlagParser, StringAndEnvironmentSources) {
    EXPECT_EQ(cmd_parse_string("  -w-\t -c132\n-rMAIN  ", "-", switches, texts, capture), CMD_OK);
    EXPECT_EQ(settings.warnings_enabled, 0);
    EXPECT_EQ(settings.print_columns, 132);
    ASSERT_EQ(settings.start_procedures.size(), 1u);
    // Only the first 200 characters are split: the cut falls inside a token.
    std::string value = std::string(195, ' ') + "-rABCDEFGH";
    EXPECT_EQ(cmd_parse_string(value, "-", switches, texts, capture), CMD_OK);
    ASSERT_EQ(settings.start_procedures.size(), 2u);
    EXPECT_EQ(settings.start_procedures[1], "ABC");

    EXPECT_EQ(cmd_parse_env(fake, "ZS", "-", switches, texts, capture), CMD_OK);
    fake.env["ZS"] = "-rSTART -gx";
    EXPECT_EQ(cmd_parse_env(fake, "ZS", "-", switches, texts, capture), -10004);
    EXPECT_EQ(settings.start_procedures.back(), "START");
}

TEST(FlagReport, UnknownCodeIsFatalText) {
    Capture capture;
    EXPECT_EQ(cmd_report(capture, -12345), -12345);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0].severity, 3);
    EXPECT_EQ(capture.messages[0].text, "Error -12345 occurred: no message available");
}

}  // namespace
}  // namespace zs
