#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include "options/settings.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

class Diagnostics : public ::testing::Test {
  protected:
    void SetUp() override {
        diag_reset();
        settings_reset();
    }
    void TearDown() override {
        diag_reset();
        settings_reset();
    }
    FakeHost fake;
    ScopedHost scope{&fake};
};

TEST_F(Diagnostics, FormatsOfPositionedAndUnpositionedLines) {
    diag_report_at(3, "MAIN.ZEL", 12, "G%");
    diag_report_at(102, "SUB.ZEL", NO_LINE, "SUB:");
    diag_report(14, nullptr);
    diag_callback(-10002, 2, "", NO_LINE, "Unknown flag '-x'");
    diag_report_at(16, "A.ZEL", 40000);
    diag_report_at(21, "A.ZEL", 1);
    EXPECT_EQ(fake.out,
              "Error MAIN.ZEL 12: Global G% does not exist\n"
              "Warning: Procedure SUB: declared but never called\n"
              "Error: No start point given: use -r flag\n"
              "Error: Unknown flag '-x'\n"
              "Error A.ZEL 40000: Character expected after % sign\n"
              "Error A.ZEL 1: Missing \" in line\n");
    EXPECT_EQ(error_count, 5u);
    EXPECT_EQ(warning_count, 1u);
}

TEST_F(Diagnostics, WarningsOffPrintAndCountNothing) {
    warnings_enabled = 0;
    diag_report_at(101, "A.ZEL", 3, "X", "A:");
    diag_callback(-10121, 1, "A.ZEL", 3, "Duplicated identifier 'X'");
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(warning_count, 0u);
    diag_report_at(5, "A.ZEL", 3, "B:");
    EXPECT_EQ(error_count, 1u) << "errors are never suppressed";
}

TEST_F(Diagnostics, FatalPrintsEmptyLineAndExitsWithTwo) {
    try {
        diag_report(200, nullptr);
        FAIL() << "a fatal message must end the run";
    } catch (const ExitRequest& e) {
        EXPECT_EQ(e.status, 2);
    }
    EXPECT_EQ(fake.out, "Error: Insufficent memory to continue\n\n");
}

TEST_F(Diagnostics, UnknownCodeIsFatal) {
    EXPECT_THROW(diag_report(57, nullptr), ExitRequest);
    EXPECT_EQ(fake.out, "Error: Error 57 occurred: no message available\n\n");
}

TEST_F(Diagnostics, TextIsCutAt199Characters) {
    std::string long_name(300, 'X');
    diag_report_at(100, "A.ZEL", 1, long_name.c_str());
    std::string prefix = "Warning A.ZEL 1: ";
    ASSERT_GT(fake.out.size(), prefix.size());
    EXPECT_EQ(fake.out.size(), prefix.size() + 199 + 1);
}

TEST_F(Diagnostics, CountersDoNotWrap) {
    for (int i = 0; i < 65536; ++i)
        diag_callback(0, 2, "", NO_LINE, "x");
    EXPECT_EQ(error_count, 65536u);
}

TEST_F(Diagnostics, StreamCanBeStandardError) {
    diag_set_stream(DiagStream::Err);
    diag_report(14, nullptr);
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(fake.err, "Error: No start point given: use -r flag\n");
}

}  // namespace
}  // namespace zs
