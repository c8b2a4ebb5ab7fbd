// Whole runs in process on the in-memory host: the phase order on the
// example of a two-file program, and every heap exhaustion along the way.
#include "driver/driver.h"

#include <gtest/gtest.h>

#include "platform/fake_host.h"

namespace zs {
namespace {

const char* const ARGS[] = {"zelscan", "PROG", "-rMAIN", "-o+", "-p+"};
constexpr int ARG_COUNT = 5;

void add_program(FakeHost& fake) {
    fake.add_file("prog.oll", "MAIN.ZEL\r\nSUB.ZEL\r\n\x1A");
    fake.add_file("main.zel", "MAIN:\r\nGLOBAL G%\r\nG%=1\r\nSUB:\r\n");
    fake.add_file("sub.zel", "SUB:\r\nLOCAL X\r\nPRINT G%\r\n");
}

// Runs the program once; the status it ended with.
int run() {
    drv_reset_for_tests();
    try {
        drv_main(ARG_COUNT, ARGS);
    } catch (const ExitRequest& e) {
        return e.status;
    }
    ADD_FAILURE() << "drv_main returned";
    return -1;
}

class Driver : public ::testing::Test {
  protected:
    void TearDown() override { drv_reset_for_tests(); }
};

TEST_F(Driver, TypicalRunWritesItsReportsAndSucceedsWithOneWarning) {
    FakeHost fake;
    ScopedHost scope(&fake);
    add_program(fake);
    EXPECT_EQ(run(), 0);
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
// tokens of its last line; the reset must release them with the rest.
TEST_F(Driver, ResetReleasesEveryBlockOfARunStoppedByErrors) {
    FakeHost fake;
    ScopedHost scope(&fake);
    add_program(fake);
    fake.add_file("sub.zel", "SUB:\r\nLOCAL 1\r\n");
    EXPECT_EQ(run(), 2);
    EXPECT_NE(fake.out.find("Unable to continue - 1 error"), std::string::npos) << fake.out;
    drv_reset_for_tests();
    EXPECT_EQ(fake.live_blocks(), 0);
}

// Fails the 1st, 2nd, ... heap request of a whole run until one gets
// through: every failure must end the run with a fatal message and status
// 2, never with a crash or a success.
TEST_F(Driver, EveryHeapExhaustionIsFatal) {
    int failures = 0;
    for (long n = 1; n < 20000; ++n) {
        FakeHost fake;
        ScopedHost scope(&fake);
        add_program(fake);
        fake.fail_allocation_at(n);
        int status = run();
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
        if (!fatal)
            break;
    }
    EXPECT_GT(failures, 5);
}

}  // namespace
}  // namespace zs
