#include "model/source_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/input_lists.h"
#include "model/model.h"
#include "test_support.h"

namespace zs {
namespace {

// What a pass sees of a reading: the messages on the console and the lines
// with their positions, in the order they came; then the end's position,
// and what closing reports.
class SourceReaderTest : public ProgramTest {
  protected:
    void SetUp() override { mdl_create_name_arena(program); }

    SourceFile* source(const std::string& path) {
        return inp_add_source(program, 0, "ZEL", path, "");
    }

    // Reads at most `lines` lines (all when negative), then finishes.
    std::string read(SourceReader& reader, int lines = -1) {
        std::string t;
        std::size_t seen = fake.out.size();
        auto take = [&] {
            t += fake.out.substr(seen);
            seen = fake.out.size();
        };
        auto at = [&] {
            const Position p = reader.position();
            return std::string(p.file_name) + "|" + std::string(p.host_path) + " " +
                   std::to_string(p.line);
        };
        try {
            char line[PP_LINE_SIZE];
            bool more = true;
            for (int n = 0; more && n != lines; ++n) {
                more = reader.read_line(line);
                take();
                t += more ? "> " + at() + ": " + line + "\n" : "end " + at() + "\n";
            }
            reader.finish();
            take();
        } catch (const FatalError&) {
            take();
            t += "fatal\n";
        }
        return t;
    }

    // The first pass stops after `lines` lines; the second reads all. Each
    // is compared with a reading through the preprocessor of its own, on a
    // program of its own (a zelscan comment is taken once per program).
    void expect_replay_matches(const std::string& path, int lines) {
        SCOPED_TRACE(path + " after " + std::to_string(lines) + " lines");
        ProgramState live_state(fake);
        mdl_create_name_arena(live_state.program);
        SourceFile* live_file = inp_add_source(live_state.program, 0, "ZEL", path, "");
        const std::string first_live = [&] {
            SourceReader live(live_state.program);
            live.replay(live_file);  // no recording: the preprocessor itself
            return read(live, lines);
        }();
        const std::string second_live = [&] {
            SourceReader live(live_state.program);
            live.replay(live_file);
            return read(live);
        }();
        ProgramState state(fake);
        mdl_create_name_arena(state.program);
        SourceFile* file = inp_add_source(state.program, 0, "ZEL", path, "");
        SourceReader first(state.program);
        first.record(file);
        EXPECT_EQ(read(first, lines), first_live);
        SourceReader second(state.program);
        second.replay(file);
        EXPECT_EQ(read(second), second_live);
        EXPECT_EQ(state.program.recordings.take(file), nullptr) << "a recording is read once";
    }

    void expect_replays_match(const std::string& path) {
        int lines = 0;
        try {
            SourceReader probe(program);
            probe.replay(source(path));
            char line[PP_LINE_SIZE];
            while (probe.read_line(line))
                ++lines;
            probe.finish();
        } catch (const FatalError&) {
        }
        fake.out.clear();
        for (int n = 0; n <= lines + 1; ++n)
            expect_replay_matches(path, n);
    }
};

// Warnings of the preprocessor in the main file and an include, unknown
// directives, #line, a continued line, an include that ends inside a
// comment, and zelscan comments (one that names no message is warned of at
// its line): every message stands where a reading of its own puts it,
// whichever line the first pass stopped after.
TEST_F(SourceReaderTest, ReplayDeliversWhatAReadingOfItsOwnWould) {
    fake.add_file("MAIN.ZEL",
                  "REM first\r\n"
                  "#pragma once\r\n"
                  "MAIN:\r\n"
                  "X=1 REM zelscan: disable=ZS999\r\n"
                  "#include \"INC.H\"\r\n"
                  "still comment */ A=1 /* x /* y */\r\n"
                  "#define DUP 1\r\n"
                  "#define DUP 2\r\n"
                  "#line 40 OTHER.ZEL\r\n"
                  "B=2 \\\r\n"
                  "  +3\r\n"
                  "# pragma\r\n"
                  "REM zelscan: disable=ZS998\r\n"
                  "PRINT 4\r\n"
                  "\r\n");
    fake.add_file("INC.H",
                  "#define X 1\n"
                  "/* /* nested */\n"
                  "PRINT X\n"
                  "/* open at the end\n");
    expect_replays_match("MAIN.ZEL");
}

// Reading that ends early: an #undef of an unknown name ends it with the
// include still open, whose close fails; the first pass's closing and the
// second's both report it, the second after its last line.
TEST_F(SourceReaderTest, ClosingReportsFilesThatFailToCloseInBothPasses) {
    fake.add_file("MAIN.ZEL", "MAIN:\nLOCAL X\n#include \"INC.H\"\nPRINT 9\n");
    fake.add_file("INC.H", "PRINT 1\n#undef NOPE\nPRINT 2\n");
    fake.fail_close = {"MAIN.ZEL", "INC.H"};
    expect_replays_match("MAIN.ZEL");
}

// A fatal message in the part the first pass did not read is held back
// until the second pass reaches it; a missing include likewise.
TEST_F(SourceReaderTest, FatalMessagesOfTheRestComeInTheSecondPass) {
    fake.add_file("MAIN.ZEL", "MAIN:\nLOCAL X\nPRINT X\n/* never closed\nPRINT 2\n");
    expect_replays_match("MAIN.ZEL");
    fake.add_file("M2.ZEL", "M2:\nPRINT 1\n#include \"NONE.H\"\nPRINT 2\n");
    expect_replays_match("M2.ZEL");
}

// A file that cannot be opened is reported by both passes.
TEST_F(SourceReaderTest, AFileThatCannotBeOpenedIsReportedByBothPasses) {
    SourceFile* file = source("none.zel");
    SourceReader first(program);
    EXPECT_FALSE(first.record(file));
    first.finish();
    SourceReader second(program);
    EXPECT_FALSE(second.replay(file));
    second.finish();
    EXPECT_EQ(fake.out,
              "Error NONE.ZEL 0: Could not open file 'NONE.ZEL'\n"
              "Error NONE.ZEL 0: Could not open file 'NONE.ZEL'\n");
}

// Every allocation of recording and replaying may fail: the reading then
// ends with a fatal message, in the pass where it failed or, for the rest
// read after the first pass stopped, where the second pass gets there; and
// nothing is left allocated.
TEST_F(SourceReaderTest, ExhaustedMemoryIsFatalAtEveryAllocation) {
    std::string text = "MAIN:\nLOCAL X\n#include \"INC.H\"\n";
    for (int i = 0; i < 200; ++i)
        text += "PRINT " + std::to_string(i) + " /* /* */\n";
    fake.add_file("MAIN.ZEL", text);
    fake.add_file("INC.H", "#define X 1\nPRINT X\n");
    bool completed = false;
    int failures = 0;
    for (long n = 1; !completed && n < 5000; ++n) {
        FakeHost host;
        host.add_file("MAIN.ZEL", text);
        host.add_file("INC.H", "#define X 1\nPRINT X\n");
        {
            auto run = std::make_unique<ProgramState>(host);
            mdl_create_name_arena(run->program);
            SourceFile* file = inp_add_source(run->program, 0, "ZEL", "MAIN.ZEL", "");
            const long before = host.allocations();
            host.fail_allocation_at(n);
            try {
                {
                    SourceReader first(run->program);
                    char line[PP_LINE_SIZE];
                    if (first.record(file))
                        for (int i = 0; i < 3 && first.read_line(line); ++i) {
                        }
                    first.finish();
                }
                SourceReader second(run->program);
                char line[PP_LINE_SIZE];
                if (second.replay(file))
                    while (second.read_line(line)) {
                    }
                second.finish();
                completed = host.allocations() - before < n;
                EXPECT_TRUE(completed) << "allocation " << n << " failed without a message:\n"
                                       << host.out;
                if (!completed)
                    break;
            } catch (const FatalError&) {
                ++failures;
                const bool fatal =
                    host.out.find("Insufficent memory to continue\n") != std::string::npos ||
                    host.out.find("Insufficent memory to run pre-processor\n") != std::string::npos;
                EXPECT_TRUE(fatal) << "allocation " << n << ":\n" << host.out;
            }
        }
        EXPECT_EQ(host.live_blocks(), 0) << "allocation " << n;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(failures, 10);
}

// Lines cost about their text: two bytes besides it for a line near the
// one before in the same file.
TEST_F(SourceReaderTest, ARecordingHoldsLittleBesidesTheText) {
    std::string text = "MAIN:\n";
    std::size_t bytes = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::string line = "  X" + std::to_string(i) + "=Y+" + std::to_string(i * 7);
        text += line + "\n";
        bytes += line.size();
    }
    fake.add_file("MAIN.ZEL", text);
    SourceFile* file = source("MAIN.ZEL");
    SourceReader first(program);
    ASSERT_TRUE(first.record(file));
    first.finish();
    SourceRecording* recording = program.recordings.take(file);
    ASSERT_NE(recording, nullptr);
    EXPECT_LE(recording->size(), bytes + 2 * 1001 + 64);
    program.recordings.release(recording);
}

}  // namespace
}  // namespace zs
