#include "driver/long_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/session.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

struct Taken {
    LongOptions options;
    std::vector<std::string> rest;
    std::string error;
};

Taken take(std::vector<const char*> words) {
    words.insert(words.begin(), "zelscan");
    Taken t;
    std::vector<const char*> rest;
    t.error = drv_take_long_options(static_cast<int>(words.size()), words.data(), t.options, rest);
    for (const char* w : rest)
        t.rest.emplace_back(w);
    return t;
}

TEST(LongOptions, OnlyWordsBeginningWithTwoDashesAreTaken) {
    const Taken t =
        take({"PROG", "-rMAIN", "--format=gcc", "-", "-x", "--ignore=ZS101,zsp121",
              "--ignore=ZS102", "--graph=g.dot", "--xref=x.json", "--output-file=o", "?"});
    ASSERT_EQ(t.error, "");
    EXPECT_EQ(t.rest, (std::vector<std::string>{"zelscan", "PROG", "-rMAIN", "-", "-x", "?"}));
    EXPECT_EQ(t.options.format, FindingFormat::Gcc);
    EXPECT_EQ(t.options.ignored, (std::vector<int>{101, -10121, 102}));
    EXPECT_EQ(t.options.graph_file, "g.dot");
    EXPECT_EQ(t.options.xref_file, "x.json");
    EXPECT_EQ(t.options.output_file, "o");
}

TEST(LongOptions, ValuesThatAskOnlyForText) {
    EXPECT_TRUE(take({"--help"}).options.help);
    EXPECT_TRUE(take({"--version"}).options.version);
    EXPECT_TRUE(take({"--list-codes"}).options.list_codes);
    EXPECT_FALSE(take({"--list-codes=text"}).options.list_codes_json);
    EXPECT_TRUE(take({"--list-codes=json"}).options.list_codes_json);
    EXPECT_EQ(take({"--explain=zsf02"}).options.explain, "ZSF02");
}

TEST(LongOptions, EveryBadOptionIsRefusedInWordsOfTheFlagMessages) {
    const struct {
        std::vector<const char*> words;
        const char* error;
    } cases[] = {
        {{"--nothing"}, "Unknown flag '--nothing'"},
        {{"--"}, "Unknown flag '--'"},
        {{"--Format=gcc"}, "Unknown flag '--Format=gcc'"},
        {{"--version=2"}, "Unexpected characters after '--version' flag"},
        {{"--format"}, "No text given after '--format' flag"},
        {{"--xref="}, "No text given after '--xref' flag"},
        {{"--format=xml"}, "Invalid format 'xml' given (text, gcc, json, github or sarif)"},
        {{"--format=gcc", "--format=json"}, "Flag '--format' has already been given"},
        {{"--list-codes=csv"}, "Invalid list format 'csv' given (text or json)"},
        {{"--explain=ZS999"}, "Unknown message code 'ZS999' given"},
        {{"--explain=101"}, "Unknown message code '101' given"},
        {{"--ignore=ZS101,ZS007"}, "Message ZS007 is an error and cannot be ignored"},
        {{"--ignore=ZSP105"}, "Message ZSP105 is an error and cannot be ignored"},
        {{"--ignore=ZS1O1"}, "Unknown message code 'ZS1O1' given"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(take(c.words).error, c.error) << c.words[0];
}

// Whole runs: a refused option ends the run before its banner, with status
// 2; the options that ask for text answer with status 0.
TEST(LongOptions, RunsAnswerOrRefuseBeforeAnyPhase) {
    const struct {
        std::vector<const char*> words;
        int status;
        const char* out_begins;
        const char* err;
    } cases[] = {
        {{"zelscan", "--version"},
         0,
         "zelscan 2.30.0\nMIT licence: see the file LICENSE that comes with ZELSCAN\n",
         ""},
        {{"zelscan", "PROG", "--list-codes"}, 0, "ZS001  error   Could not open file '%s'\n", ""},
        {{"zelscan", "--explain=ZS016"},
         0,
         "ZS016 (error): Character expected after % sign\n\n",
         ""},
        {{"zelscan", "PROG", "--format=x"},
         2,
         "",
         "zelscan: Invalid format 'x' given (text, gcc, json, github or sarif)\n"},
        {{"zelscan", "--help", "--version"}, 0, "\nZELSCAN - Version 2.30", ""},
    };
    for (const auto& c : cases) {
        FakeHost fake;
        Session session(fake);
        EXPECT_EQ(drv_run(session, static_cast<int>(c.words.size()), c.words.data()), c.status)
            << c.words[1];
        EXPECT_EQ(fake.out.substr(0, std::string(c.out_begins).size()), c.out_begins);
        EXPECT_EQ(fake.err, c.err);
    }
}

TEST(LongOptions, HelpAddsTheLongOptionsAndKeepsTodaysTextBeforeThem) {
    FakeHost question, help;
    const char* q[] = {"zelscan", "?"};
    const char* h[] = {"zelscan", "--help"};
    Session qs(question), hs(help);
    EXPECT_EQ(drv_run(qs, 2, q), 2);
    EXPECT_EQ(drv_run(hs, 2, h), 0);
    EXPECT_EQ(help.out, question.out + LONG_OPTIONS_HELP);
}

TEST(LongOptions, AMachineFormatSendsTheConsoleTextToStandardError) {
    FakeHost fake;
    fake.add_file("P.OLL", "MAIN.ZEL\r\n");
    fake.add_file("MAIN.ZEL", "MAIN:\r\nLOCAL X\r\n");
    const char* argv[] = {"zelscan", "P", "-rMAIN", "-tdk", "--format=gcc"};
    Session session(fake);
    EXPECT_EQ(drv_run(session, 5, argv), 0);
    EXPECT_EQ(fake.out, "MAIN.ZEL:2: warning: Local X never used in procedure MAIN: [ZS101]\n");
    EXPECT_NE(fake.err.find("ZELSCAN - Version 2.30"), std::string::npos);
    EXPECT_NE(fake.err.find("completed successfully - 1 warning occurred."), std::string::npos);
}

TEST(LongOptions, AnOutputFileLeavesTheConsoleAsItIs) {
    FakeHost plain, fake;
    for (FakeHost* h : {&plain, &fake}) {
        h->add_file("P.OLL", "MAIN.ZEL\r\n");
        h->add_file("MAIN.ZEL", "MAIN:\r\nLOCAL X\r\n");
    }
    const char* argv[] = {"zelscan", "P", "-rMAIN", "--output-file=out.json", "--format=json"};
    Session p(plain), s(fake);
    EXPECT_EQ(drv_run(p, 3, argv), 0);
    EXPECT_EQ(drv_run(s, 5, argv), 0);
    EXPECT_EQ(fake.out, plain.out);
    EXPECT_EQ(fake.file_bytes("out.json"),
              "{\"file\":\"MAIN.ZEL\",\"line\":2,\"level\":\"warning\",\"code\":\"ZS101\","
              "\"message\":\"Local X never used in procedure MAIN:\"}\n");
}

TEST(LongOptions, AnOutputThatCannotBeWrittenFailsTheRun) {
    FakeHost fake;
    fake.add_file("P.OLL", "MAIN.ZEL\r\n");
    fake.add_file("MAIN.ZEL", "MAIN:\r\n");
    fake.fail_write.insert("g.dot");
    const char* argv[] = {"zelscan", "P", "-rMAIN", "--graph=g.dot", "--output-file=NO\\x.txt"};
    Session first(fake);
    EXPECT_EQ(drv_run(first, 5, argv), 2);
    EXPECT_EQ(fake.err, "zelscan: Could not open file 'NO\\x.txt'\n");
    fake.err.clear();
    Session second(fake);
    EXPECT_EQ(drv_run(second, 4, argv), 2);
    EXPECT_EQ(fake.err, "zelscan: Could not write file 'g.dot'\n");
}

// @FILE stands for the arguments the file holds, long options included,
// where it stands on the command line; never from ZS, never inside a file.
TEST(LongOptions, AResponseFileStandsForItsArguments) {
    FakeHost plain, held;
    for (FakeHost* h : {&plain, &held}) {
        h->add_file("P.OLL", "MAIN.ZEL\r\n");
        h->add_file("MAIN.ZEL", "MAIN:\r\nLOCAL X,Y\r\n");
    }
    held.add_file("zelscan.args", "# the program\r\nP\r\n-rMAIN\r\n--ignore=ZS101\r\n");
    const char* direct[] = {"zelscan", "P", "-rMAIN", "--ignore=ZS101", "-tdk"};
    const char* through[] = {"zelscan", "@zelscan.args", "-tdk"};
    Session p(plain), h(held);
    EXPECT_EQ(drv_run(p, 5, direct), 0);
    EXPECT_EQ(drv_run(h, 3, through), 0);
    EXPECT_EQ(held.out, plain.out);
    EXPECT_NE(held.out.find("completed successfully.\n"), std::string::npos) << held.out;
}

TEST(LongOptions, AResponseFileIsReadOnlyFromTheCommandLine) {
    FakeHost fake;
    fake.add_file("A.ARGS", "@B.ARGS\r\n");
    fake.add_file("B.ARGS", "P\r\n");
    const char* missing[] = {"zelscan", "@NONE.ARGS", "-rMAIN"};
    Session first(fake);
    EXPECT_EQ(drv_run(first, 3, missing), 2);
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(fake.err, "zelscan: Could not open file 'NONE.ARGS'\n");

    fake.err.clear();
    fake.opened.clear();
    const char* nested[] = {"zelscan", "@A.ARGS", "-rMAIN"};
    Session second(fake);
    EXPECT_EQ(drv_run(second, 3, nested), 2);
    EXPECT_EQ(std::count(fake.opened.begin(), fake.opened.end(), "B.ARGS"), 0)
        << "a word of a file is an ordinary word";

    fake.opened.clear();
    fake.env["ZS"] = "@B.ARGS";
    const char* plain[] = {"zelscan", "-rMAIN"};
    Session third(fake);
    EXPECT_EQ(drv_run(third, 2, plain), 2);
    EXPECT_EQ(std::count(fake.opened.begin(), fake.opened.end(), "B.ARGS"), 0);
}

}  // namespace
}  // namespace zs
