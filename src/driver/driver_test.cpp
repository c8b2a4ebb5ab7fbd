// Whole runs in process on the in-memory host: the phase order on the
// example of a two-file program, every heap exhaustion along the way, and
// runs that follow each other in one process. Each run has its own host and
// session, and once the session is gone the host must hold no heap block.
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "driver/session.h"
#include "driver/zelpp.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "reports/xref.h"

namespace zs {
namespace {

const char* const ARGS[] = {"zelscan", "PROG", "-rMAIN", "-o+", "-p+"};
constexpr int ARG_COUNT = 5;

void add_program(FakeHost& fake) {
    fake.add_file("prog.oll", "MAIN.ZEL\r\nSUB.ZEL\r\n\x1A");
    fake.add_file("main.zel", "MAIN:\r\nGLOBAL G%\r\nG%=1\r\nSUB:\r\n");
    fake.add_file("sub.zel", "SUB:\r\nLOCAL X\r\nPRINT G%\r\n");
}

// Runs the program once on its own session, which is gone on return; the
// status it ended with.
int run(FakeHost& fake) {
    Session session(fake);
    return drv_run(session, ARG_COUNT, ARGS);
}

// Every file of a host by name, with its bytes.
std::map<std::string, std::string> files_of(const FakeHost& fake) {
    std::map<std::string, std::string> files;
    for (const std::string& name : fake.file_names())
        files[name] = fake.file_bytes(name).value_or("");
    return files;
}

TEST(Driver, TypicalRunWritesItsReportsAndSucceedsWithOneWarning) {
    FakeHost fake;
    add_program(fake);
    EXPECT_EQ(run(fake), 0);
    EXPECT_EQ(fake.live_blocks(), 0);
    const std::string summary = "\n   ZELSCAN completed successfully - 1 warning occurred.\n\n";
    ASSERT_GE(fake.out.size(), summary.size());
    EXPECT_EQ(fake.out.substr(fake.out.size() - summary.size()), summary);
    EXPECT_NE(fake.out.find("Local X never used in procedure SUB:"), std::string::npos);
    EXPECT_NE(fake.out.find("   The ZEL in this code is compatible with the following machines:"),
              std::string::npos);
    EXPECT_TRUE(fake.file_bytes("PROG.P00").has_value());
    auto pop = fake.file_bytes("PROG.POP");
    ASSERT_TRUE(pop.has_value());
    EXPECT_NE(pop->find("  SUB:            1     SUB.ZEL\n"), std::string::npos) << *pop;
}

// A run stopped by the error test after the declarations still holds the
// tokens of its last line; the session must release them with the rest.
TEST(Driver, SessionReleasesEveryBlockOfARunStoppedByErrors) {
    FakeHost fake;
    add_program(fake);
    fake.add_file("sub.zel", "SUB:\r\nLOCAL 1\r\n");
    EXPECT_EQ(run(fake), 2);
    EXPECT_NE(fake.out.find("Unable to continue - 1 error"), std::string::npos) << fake.out;
    EXPECT_EQ(fake.live_blocks(), 0);
}

// Fails the 1st, 2nd, ... heap request of a whole run until one gets
// through, each on a fresh host and session: every failure must end the run
// with a fatal message and status 2, never with a crash or a success, and
// leave no heap block once the session is gone.
TEST(Driver, EveryHeapExhaustionIsFatalAndReleasesEverything) {
    int failures = 0;
    for (long n = 1; n < 20000; ++n) {
        FakeHost fake;
        add_program(fake);
        fake.fail_allocation_at(n);
        const int status = run(fake);
        EXPECT_EQ(fake.live_blocks(), 0) << "allocation " << n;
        if (fake.allocations() < n) {
            EXPECT_EQ(status, 0) << "no allocation failed at " << n;
            break;
        }
        ++failures;
        EXPECT_EQ(status, 2) << "allocation " << n;
        bool fatal =
            fake.out.find("Insufficent memory to continue\n\n") != std::string::npos ||
            fake.out.find("Insufficent memory to run pre-processor\n\n") != std::string::npos;
        EXPECT_TRUE(fatal) << "allocation " << n << ":\n" << fake.out;
        if (!fatal || fake.live_blocks() != 0)
            break;
    }
    EXPECT_GT(failures, 5);
}

// Nothing of a run outlives its session: a second run in the same process,
// on a host of its own, gives the first one's output and files byte for byte.
TEST(Driver, RunsOneAfterAnotherGiveTheSameOutputAndFiles) {
    FakeHost first;
    add_program(first);
    FakeHost second;
    add_program(second);
    EXPECT_EQ(run(first), 0);
    EXPECT_EQ(run(second), 0);
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(second.err, first.err);
    EXPECT_EQ(files_of(second), files_of(first));
    EXPECT_TRUE(files_of(first).count("PROG.POP") == 1);
    EXPECT_EQ(first.live_blocks(), 0);
    EXPECT_EQ(second.live_blocks(), 0);
}

// A failed standard output ends the run (at the next phase's test, before
// any report is written) with status 2 and one line on standard error.
TEST(Driver, FailedStandardOutputEndsTheRunWithAWriteError) {
    FakeHost fake;
    add_program(fake);
    fake.fail_out = true;
    EXPECT_EQ(run(fake), 2);
    EXPECT_EQ(fake.err, "zelscan: write error\n");
    EXPECT_FALSE(fake.file_exists("PROG.POP"));
    EXPECT_FALSE(fake.file_exists("PROG.P00"));
    EXPECT_EQ(fake.live_blocks(), 0);

    FakeHost pp;
    add_program(pp);
    pp.fail_out = true;
    Session session(pp);
    const char* const args[] = {"zelpp", "MAIN.ZEL"};
    EXPECT_EQ(drv_zelpp(session, 2, args), 2);
    EXPECT_EQ(pp.err, "zelpp: write error\n");
}

// Control bytes of the sources reach a terminal only as visible escapes;
// everything else of the run (the banner, the summary) is as it always is.
TEST(Driver, MessagesOnATerminalShowControlBytesAsEscapes) {
    for (bool terminal : {false, true}) {
        FakeHost fake;
        add_program(fake);
        fake.add_file("sub.zel", "SUB:\r\nLOCAL X\r\nPRINT G%\x1B[2J\r\n");
        fake.out_terminal = terminal;
        EXPECT_EQ(run(fake), 2);
        const std::string shown = terminal ? "^[" : "\x1B";
        EXPECT_NE(fake.out.find("Error SUB.ZEL 3: Unexpected character '" + shown + "' in line\n"),
                  std::string::npos)
            << fake.out;
        EXPECT_EQ(fake.out.find(terminal ? "\x1B" : "^["), std::string::npos);
    }
}

TEST(Driver, CompatibilityReportListsTheMachinesLeftInTheMask) {
    const std::string heading =
        "\n   The ZEL in this code is compatible with the following machines:\n";
    struct Case {
        std::int16_t mask;
        std::string lines;
    };
    const Case cases[] = {
        {0x30,
         "      Varnel KORO Machines with ZEL /w (ZEL with WIMP)\n"
         "      Varnel KORO Machines with ZEL /wa (ZEL /w for Vexel 7)\n"},
        {0x03,
         "      Varnel Handrel QV or JW\n"
         "      Varnel Handrel NJ or NJX\n"},
        {0xFF,
         "      Varnel Handrel QV or JW\n"
         "      Varnel Handrel NJ or NJX\n"
         "      Varnel KORO Machines with standard DK ZEL\n"
         "      Varnel KORO Machines with ZEL /g (ZEL with graphics)\n"
         "      Varnel KORO Machines with ZEL /w (ZEL with WIMP)\n"
         "      Varnel KORO Machines with ZEL /wa (ZEL /w for Vexel 7)\n"},
        {0x30 & 0x03, "      No compatible machine found\n"},
        {0xC0, "      No compatible machine found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        FakeHost fake;
        Session session(fake);
        session.settings.machine_mask = c.mask;
        drv_print_compatibility(session);
        EXPECT_EQ(fake.out, heading + c.lines);
    }
}

// A caller in process gives starting procedures for a program whose flags
// name none, and takes the cross-reference data of the run.
TEST(Driver, ExtrasGiveStartsWhereTheFlagsNameNoneAndTakeTheData) {
    FakeHost fake;
    add_program(fake);
    const char* bare[] = {"zelscan", "PROG"};
    XrefCollector collector(fake.current_folder());
    RunExtras extras;
    extras.default_starts = {"MAIN"};
    extras.collector = &collector;
    {
        Session session(fake);
        EXPECT_EQ(drv_run(session, 2, bare, &extras), 0) << fake.out;
    }
    EXPECT_TRUE(extras.took_default_starts);
    EXPECT_TRUE(collector.walked());
    ASSERT_EQ(collector.data().procedures.size(), 2u);
    EXPECT_TRUE(collector.data().procedures[0].start);
    EXPECT_EQ(collector.data().calls.size(), 1u);

    fake.add_file("prog.oll", "ZS: -rSUB\r\nMAIN.ZEL\r\nSUB.ZEL\r\n");
    fake.out.clear();
    RunExtras flagged;
    flagged.default_starts = {"MAIN"};
    {
        Session session(fake);
        EXPECT_EQ(drv_run(session, 2, bare, &flagged), 2) << "SUB: uses G% that none declares";
    }
    EXPECT_FALSE(flagged.took_default_starts);
    EXPECT_NE(fake.out.find("Global G% not in scope (this is a starting procedure)"),
              std::string::npos)
        << fake.out;
}

}  // namespace
}  // namespace zs
