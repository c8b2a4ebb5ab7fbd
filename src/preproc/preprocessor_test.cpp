// The public operations: opening, the options, both line readers with
// their handling of unknown directives and failures, positions, closing,
// reporting, and running out of heap at every allocation.
#include "preproc/preprocessor.h"

#include "preproc/macro_table.h"
#include "preproc/preproc_fixture.h"

namespace zs::pp_test {
namespace {

using PpInterface = PpTest;

TEST_F(PpInterface, OpenMissingFile) {
    std::string name = "c:\\zel\\nofile.zel";
    Preprocessor* pp = nullptr;
    EXPECT_EQ(pp_open(host_, name, options_, sink_, &pp), PP_MSG_CANNOT_OPEN);
    EXPECT_EQ(pp, nullptr);
    EXPECT_EQ(name, "C:\\ZEL\\NOFILE.ZEL");
    EXPECT_EQ(messages, Lines{"2 NOFILE.ZEL 0: Could not open file 'C:\\ZEL\\NOFILE.ZEL'"});
}

// The client learns of every file read (so that no report may replace
// one): the main file and each include as the host opened it, and nothing
// for an include that does not open.
TEST_F(PpInterface, TellsTheSinkOfEveryFileItOpens) {
    include_paths = {"INC"};
    file("inc\\Deep.h", "Y\n");
    file("Sub\\a.h", "#include <DEEP.H>\n");
    open("#include \"SUB\\A.H\"\n#include \"sub\\a.h\"\nX\n#include \"NONE.H\"\n");
    EXPECT_EQ(sink_.opened, Lines{"MAIN.ZEL"});
    EXPECT_EQ(read_source(PP_KEEP_CASE), (Lines{"DEEP.H 1: Y", "DEEP.H 1: Y", "MAIN.ZEL 3: X"}));
    EXPECT_EQ(sink_.opened, (Lines{"MAIN.ZEL", "Sub/a.h", "inc/Deep.h", "Sub/a.h", "inc/Deep.h"}));
}

TEST_F(PpInterface, PositionsOfTheMainFile) {
    file("C:\\ZEL\\MAIN.ZEL", "\n\n  x = 1\n");
    open_file("c:\\zel\\main.zel");
    EXPECT_EQ(std::string(pp_->main_directory), "C:\\ZEL\\");
    EXPECT_EQ(read_source(PP_KEEP_CASE), Lines{"MAIN.ZEL 3:   x = 1"});
    std::string dir, name;
    std::int32_t line = 0;
    EXPECT_EQ(pp_current_position(pp_, dir, name, line), PP_OK);
    EXPECT_EQ(dir, "C:\\ZEL\\");
    EXPECT_EQ(name, "MAIN.ZEL");
    EXPECT_EQ(line, 3);
    EXPECT_EQ(pp_current_line(pp_), 3);
}

TEST_F(PpInterface, SourceLinesSkipBlanksAndUpperCase) {
    open("  a = \"xy\"\n\n   \n/* only */\n#if 0\nz\n#endif\n## b\n#define q 1\n  q\n");
    EXPECT_EQ(read_source(),
              (Lines{"MAIN.ZEL 1:   A = \"XY\"", "MAIN.ZEL 8:  B", "MAIN.ZEL 10:   1"}));
    open("Mixed Case\n");
    EXPECT_EQ(read_source(PP_KEEP_CASE), Lines{"MAIN.ZEL 1: Mixed Case"});
}

TEST_F(PpInterface, UnknownDirectives) {
    open("#pragma once\nA\n  # pragma x\n#\n#DEFINE X 1\nB\n");
    EXPECT_EQ(read_source(), (Lines{"MAIN.ZEL 2: A", "MAIN.ZEL 6: B"}));
    // Each is handed to the client, whose message it is.
    EXPECT_EQ(messages, (Lines{"client MAIN.ZEL 1: #pragma", "client MAIN.ZEL 3: # pragma",
                               "client MAIN.ZEL 4: #", "client MAIN.ZEL 5: #DEFINE"}));

    // The raw reader hands the line over, ending after the name.
    open("  #pragma once\n");
    char buffer[PP_LINE_SIZE];
    EXPECT_EQ(pp_read_line(pp_, buffer, PP_LINE_SIZE), PP_UNKNOWN_DIRECTIVE);
    EXPECT_EQ(std::string(buffer), "  #pragma");

    // Without pass_unknown the preprocessor reports it and reads on.
    messages.clear();
    open("#pragma once\nA\n", false, false, false);
    ReadResult r = read_lines();
    EXPECT_EQ(r.lines, Lines{"A"});
    EXPECT_EQ(messages, Lines{"1 MAIN.ZEL 1: Unrecognised command '#pragma'"});
}

TEST_F(PpInterface, FailuresEndTheClientsReading) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"A\n#include \"none.h\"\nB\n", {"MAIN.ZEL 1: A"}},
        {"A\n#define X X\nB\n", {"MAIN.ZEL 1: A"}},
        {"A\nPRINT \"B\nC\n", {"MAIN.ZEL 1: A"}},
        {"A\n" + std::string(520, 'a') + "\n",
         {"MAIN.ZEL 1: A", "MAIN.ZEL 2: " + std::string(511, 'A'),
          "MAIN.ZEL 3: " + std::string(9, 'A')}},
        // An undefined name in #undef is only a warning: reading goes on.
        {"A\n#undef NONE\nB\n", {"MAIN.ZEL 1: A", "MAIN.ZEL 3: B"}},
    };
    for (const Case& c : cases) {
        open(c.text);
        EXPECT_EQ(read_source(), c.lines) << c.text;
    }
}

// A line whose expansion passes 511 characters is an error at that line;
// the line is dropped and reading goes on with the next one (also in an
// included file, and through the budget of replacements). An #if
// expression that does not fit keeps its own messages.
TEST_F(PpInterface, LineTooLongAfterExpansionIsReportedAndReadingGoesOn) {
    const std::string long_line = std::string(490, 'a') + " M";
    file("INC.H", "I1\n" + long_line + "\nI3\n");
    std::string doubling = "#define D0\n";
    for (int i = 1; i <= 30; ++i)
        doubling += "#define D" + std::to_string(i) + " D" + std::to_string(i - 1) + "##D" +
                    std::to_string(i - 1) + "\n";
    open("#define M " + std::string(30, '1') + "\nA\n" + long_line + "\nC\n#include \"INC.H\"\n" +
         doubling + "D30\nE\n#if M" + std::string(490, '+') + "\n#endif\nF\n");
    EXPECT_EQ(read_source(), (Lines{"MAIN.ZEL 2: A", "MAIN.ZEL 4: C", "INC.H 1: I1", "INC.H 3: I3",
                                    "MAIN.ZEL 38: E", "MAIN.ZEL 41: F"}));
    EXPECT_EQ(messages,
              (Lines{
                  "2 MAIN.ZEL 3: Line too long after macro expansion",
                  "2 INC.H 2: Line too long after macro expansion",
                  "2 MAIN.ZEL 37: Line too long after macro expansion",
                  "2 MAIN.ZEL 39: " + ("Couldn't expand expression 'M" + std::string(490, '+'))
                                          .substr(0, MESSAGE_TEXT_MAX),
                  "2 MAIN.ZEL 39: Bad expression after #if",
              }));
    EXPECT_EQ(message_codes[0], PP_MSG_LINE_TOO_LONG);

    // The lower reader passes the line over in the same way.
    messages.clear();
    open("#define M " + std::string(30, 'm') + "\n" + long_line + "\nB\n");
    ReadResult r = read_lines();
    EXPECT_EQ(r.lines, Lines{"B"});
    EXPECT_EQ(r.status, PP_EOF);
    EXPECT_EQ(messages, Lines{"2 MAIN.ZEL 2: Line too long after macro expansion"});
}

// A NUL byte reaches the client as PP_NUL, in a line and through a macro;
// a message that quotes it shows the NUL itself. A last line ending in a
// backslash is delivered without it, before the end of the input is seen.
TEST_F(PpInterface, NulBytesAndALastContinuedLine) {
    using namespace std::string_literals;
    open("#define N 1\0 2\nX N\n#prag\0ma\n#if 1\nLAST \\\n"s);
    EXPECT_EQ(read_source(), (Lines{"MAIN.ZEL 2: X 1\x1A 2", "MAIN.ZEL 5: LAST "}));
    EXPECT_EQ(messages, (Lines{"client MAIN.ZEL 3: #prag\x1Ama",
                               "3 MAIN.ZEL 5: Unexpected end of file - missing #endif"}));

    messages.clear();
    open("#include \"A\0B.H\"\n"s);
    EXPECT_EQ(read_source(), Lines{});
    EXPECT_EQ(messages, Lines{"2 MAIN.ZEL 1: Could not open file 'A\0B.H'"s});
}

TEST_F(PpInterface, Options) {
    defines = {"X", "Y=2", "F(a)=a+a"};
    undefines = {"X", "_ZELSCAN"};
    open("X Y F(3)\n#ifdef _ZELSCAN\nZ\n#endif\n");
    EXPECT_EQ(read_source(), Lines{"MAIN.ZEL 1: X 2 3+3"});
    EXPECT_TRUE(messages.empty());

    // -U acts after every -D, whatever the order given.
    undefines = {"X"};
    defines = {"X"};
    open("X _ZELSCAN\n");
    EXPECT_EQ(read_source(), Lines{"MAIN.ZEL 1: X "});

    // -U of a name never defined warns; reading is not affected.
    defines.clear();
    undefines = {"NEVER"};
    messages.clear();
    open("A\n");
    EXPECT_EQ(messages,
              Lines{"1 MAIN.ZEL 0: Identifier 'NEVER' is not defined, thus cannot be undefined"});
    EXPECT_EQ(read_source(), Lines{"MAIN.ZEL 1: A"});
}

TEST_F(PpInterface, CompactMode) {
    open("A  \t B\n\n   \nC\n", false, true);
    EXPECT_EQ(read_lines().lines, (Lines{"A B", "C"}));
}

TEST_F(PpInterface, CloseAndReport) {
    open("A\n");
    EXPECT_EQ(pp_report(pp_, -1234), -1234);
    EXPECT_EQ(pp_report(pp_, PP_MSG_CANNOT_OPEN, std::string(300, 'n').c_str()),
              PP_MSG_CANNOT_OPEN);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "3 MAIN.ZEL 0: Error -1234 occured: no message available");
    EXPECT_EQ(messages[1].size(), std::string("2 MAIN.ZEL 0: ").size() + PP_MESSAGE_MAX);

    messages.clear();
    host_.fail_close.insert("MAIN.ZEL");
    open("A\n");
    EXPECT_EQ(reader_.close(), PP_MSG_CANNOT_CLOSE);
    pp_ = nullptr;
    EXPECT_EQ(messages, Lines{"2 MAIN.ZEL 0: Could not close file 'MAIN.ZEL'"});
    EXPECT_EQ(pp_close(nullptr), PP_OK);
}

TEST_F(PpInterface, EveryAllocationMayFail) {
    include_paths = {"INC"};
    defines = {"D1=1", "D2(a)=a"};
    options_.defines = defines;
    options_.include_paths = include_paths;
    file("MAIN.ZEL", "#define A 1\n#define F(x,y) x+y+A\n#include <H.H>\nF(1,2) D2(D1)\n");
    file("INC\\H.H", "#define B 2\n");
    // Walk the failing allocation upwards until a run needs no failure.
    for (long fail = 0;; ++fail) {
        messages.clear();
        message_codes.clear();
        const long before = host_.allocations();
        host_.fail_allocation_at(fail + 1);
        std::string name = "MAIN.ZEL";
        PpReader reader;
        int status = reader.open(host_, name, options_, sink_);
        std::vector<std::string> lines;
        if (status == PP_OK) {
            char buffer[PP_LINE_SIZE];
            while (reader.read_source_line(buffer, PP_UPPER_CASE) == PP_OK)
                lines.push_back(buffer);
            reader.close();
        }
        host_.fail_allocation_at(0);
        EXPECT_EQ(host_.live_blocks(), 0) << "fail at " << fail;
        if (host_.allocations() - before <= fail) {
            EXPECT_EQ(lines, Lines{"1+2+1 1"});
            EXPECT_TRUE(messages.empty());
            EXPECT_GT(fail, 5);
            break;
        }
        ASSERT_FALSE(message_codes.empty()) << "fail at " << fail;
        EXPECT_TRUE(message_codes[0] == PP_MSG_NO_MEMORY ||
                    message_codes[0] == PP_MSG_BAD_DEFINITION)
            << "fail at " << fail << ": " << messages[0];
        if (fail == 0) {
            EXPECT_EQ(messages, Lines{"3  -1: Insufficent memory to run pre-processor"});
        }
    }
}

// The sink of a run: a fatal message ends the run by throwing.
class ThrowingSink : public RecordingSink {
  public:
    void message(int code, int severity, const Position& at, std::string_view text) override {
        RecordingSink::message(code, severity, at, text);
        if (severity == SEVERITY_FATAL)
            throw FatalError{};
    }
};

TEST_F(PpInterface, FatalMessageUnwindsThroughTheReader) {
    include_paths = {"INC"};
    defines = {"D=1"};
    options_.defines = defines;
    options_.include_paths = include_paths;
    file("MAIN.ZEL", "#define A 1\nA D\n#include <H.H>\nNOT READ\n");
    file("INC\\H.H", "#define F(x) x\n#include BAD\n");
    // Neither file can be closed: a reader going while unwinding says
    // nothing of that, but still releases the files, macros and record.
    host_.fail_close = {"MAIN.ZEL", "INC\\H.H"};
    ThrowingSink sink;
    Lines lines;
    bool thrown = false;
    try {
        PpReader reader;
        std::string name = "MAIN.ZEL";
        ASSERT_EQ(reader.open(host_, name, options_, sink), PP_OK);
        char buffer[PP_LINE_SIZE];
        while (reader.read_source_line(buffer, PP_UPPER_CASE) == PP_OK)
            lines.push_back(buffer);
    } catch (const FatalError&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(lines, Lines{"1 1"});
    EXPECT_EQ(sink.lines, Lines{"3 H.H 2: Expected \" or < after #include"});
    EXPECT_EQ(host_.live_blocks(), 0);

    // Running out of heap at any allocation is fatal too, wherever it
    // happens: in the open, the options or the reading.
    host_.fail_close.clear();
    file("INC\\H.H", "#define B 2\n");
    for (long fail = 0;; ++fail) {
        sink.lines.clear();
        const long before = host_.allocations();
        host_.fail_allocation_at(fail + 1);
        thrown = false;
        try {
            PpReader reader;
            std::string name = "MAIN.ZEL";
            if (reader.open(host_, name, options_, sink) == PP_OK) {
                char buffer[PP_LINE_SIZE];
                while (reader.read_source_line(buffer, PP_UPPER_CASE) == PP_OK) {
                }
            }
        } catch (const FatalError&) {
            thrown = true;
        }
        host_.fail_allocation_at(0);
        EXPECT_EQ(host_.live_blocks(), 0) << "fail at " << fail;
        if (host_.allocations() - before <= fail) {
            EXPECT_FALSE(thrown);
            EXPECT_GT(fail, 5);
            break;
        }
        EXPECT_TRUE(thrown) << "fail at " << fail;
        ASSERT_EQ(sink.lines.size(), 1u) << "fail at " << fail;
        EXPECT_TRUE(sink.codes.back() == PP_MSG_NO_MEMORY ||
                    sink.codes.back() == PP_MSG_BAD_DEFINITION)
            << "fail at " << fail << ": " << sink.lines[0];
    }
}

}  // namespace
}  // namespace zs::pp_test
