#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include "base/console_printer.h"
#include "finding_collector.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

// Findings printed on the console of a fake host, as a run prints them.
class DiagnosticsTest : public ::testing::Test {
  protected:
    FakeHost fake;
    std::int16_t warnings_enabled = 1;
    ConsolePrinter console{fake};
    Diagnostics diag{warnings_enabled, &console};
};

Position at(std::string_view file, std::int32_t line) {
    return Position{file, "", line};
}

TEST_F(DiagnosticsTest, FormatsOfPositionedAndUnpositionedLines) {
    diag.report(3, at("MAIN.ZEL", 12), "G%");
    diag.report(102, at("SUB.ZEL", NO_LINE), "SUB:");
    diag.report(14, Position{});
    diag.message(-10002, 2, Position{}, "Unknown flag '-x'");
    diag.report(16, at("A.ZEL", 40000));
    diag.report(21, at("A.ZEL", 1));
    EXPECT_EQ(fake.out,
              "Error MAIN.ZEL 12: Global G% does not exist\n"
              "Warning: Procedure SUB: declared but never called\n"
              "Error: No start point given: use -r flag\n"
              "Error: Unknown flag '-x'\n"
              "Error A.ZEL 40000: Character expected after % sign\n"
              "Error A.ZEL 1: Missing \" in line\n");
    EXPECT_EQ(diag.error_count, 5u);
    EXPECT_EQ(diag.warning_count, 1u);
}

TEST_F(DiagnosticsTest, WarningsOffPrintAndCountNothing) {
    warnings_enabled = 0;
    diag.report(101, at("A.ZEL", 3), "X", "A:");
    diag.message(-10121, 1, at("A.ZEL", 3), "Duplicated identifier 'X'");
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(diag.warning_count, 0u);
    diag.report(5, at("A.ZEL", 3), "B:");
    EXPECT_EQ(diag.error_count, 1u) << "errors are never suppressed";
}

TEST_F(DiagnosticsTest, FatalPrintsEmptyLineAndEndsTheRun) {
    EXPECT_THROW(diag.report(200, Position{}), FatalError) << "a fatal message must end the run";
    EXPECT_EQ(fake.out, "Error: Insufficent memory to continue\n\n");
}

TEST_F(DiagnosticsTest, UnknownCodeIsFatal) {
    EXPECT_THROW(diag.report(57, Position{}), FatalError);
    EXPECT_EQ(fake.out, "Error: Error 57 occurred: no message available\n\n");
}

TEST_F(DiagnosticsTest, TextIsCutAt199Characters) {
    std::string long_name(300, 'X');
    diag.report(100, at("A.ZEL", 1), long_name.c_str());
    std::string prefix = "Warning A.ZEL 1: ";
    ASSERT_GT(fake.out.size(), prefix.size());
    EXPECT_EQ(fake.out.size(), prefix.size() + 199 + 1);
}

TEST_F(DiagnosticsTest, CountersDoNotWrap) {
    for (int i = 0; i < 65536; ++i)
        diag.message(0, 2, Position{}, "x");
    EXPECT_EQ(diag.error_count, 65536u);
}

TEST_F(DiagnosticsTest, StreamCanBeStandardError) {
    console.set_stream(ConsolePrinter::Stream::Err);
    diag.report(14, Position{});
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(fake.err, "Error: No start point given: use -r flag\n");
}

// Source bytes in a message act on a terminal (ESC starts a control
// sequence), so there every control byte but the tab shows as caret
// notation, in the file name too; into a pipe or a file every byte stays.
TEST_F(DiagnosticsTest, ControlBytesShowAsEscapesOnlyOnATerminal) {
    const std::string text = "X\x1B]0;owned\x07\tY\rZ\x7F\x15\x01\xC4";
    const std::string file = "A\x1B.ZEL";
    diag.message(23, 2, at(file, 3), text);
    EXPECT_EQ(fake.out, "Error " + file + " 3: " + text + "\n");
    fake.out.clear();
    fake.out_terminal = true;
    diag.message(23, 2, at(file, 3), text);
    EXPECT_THROW(diag.message(200, 3, Position{}, "Z\x1B[2J"), FatalError);
    EXPECT_EQ(fake.out,
              "Error A^[.ZEL 3: X^[]0;owned^G\tY^MZ^?^U^A\xC4\n"
              "Error: Z^[[2J\n\n");
    fake.out.clear();
    console.set_stream(ConsolePrinter::Stream::Err);
    diag.message(23, 2, at("A.ZEL", 1), "\x1B");
    EXPECT_EQ(fake.err, "Error A.ZEL 1: \x1B\n") << "standard error is no terminal here";
    fake.err_terminal = true;
    diag.message(23, 2, at("A.ZEL", 1), "\x1B");
    EXPECT_EQ(fake.err, "Error A.ZEL 1: \x1B\nError A.ZEL 1: ^[\n");
}

TEST(VisibleControls, CaretNotationForEveryControlByte) {
    std::string all;
    for (int c = 0; c < 0x20; ++c)
        all += static_cast<char>(c);
    all += "\x7F ~\x80";
    EXPECT_EQ(diag_visible_controls(all),
              std::string("^@^A^B^C^D^E^F^G^H\t^J^K^L^M^N^O^P^Q^R^S^T^U^V^W^X^Y^Z^[^\\^]^^^_^? ~") +
                  "\x80");
}

// What a sink other than the console receives: the whole record, and no
// file for a finding without a line.
TEST(Finding, CarriesTheRecordAndNoFileWhenUnpositioned) {
    std::int16_t warnings_enabled = 1;
    FindingCollector collector;
    Diagnostics diag{warnings_enabled, &collector};
    diag.report(3, Position{"MAIN.ZEL", "src/Main.zel", 12}, "G%");
    diag.report(102, Position{"SUB.ZEL", "src/Sub.zel", NO_LINE}, "SUB:");
    ASSERT_EQ(collector.findings.size(), 2u);

    const Finding& error = collector.findings[0];
    EXPECT_EQ(error.severity, SEVERITY_ERROR);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.file_name, "MAIN.ZEL");
    EXPECT_EQ(error.host_path, "src/Main.zel");
    EXPECT_EQ(error.line, 12);
    EXPECT_EQ(error.text, "Global G% does not exist");
    EXPECT_TRUE(error.positioned());

    const Finding& warning = collector.findings[1];
    EXPECT_EQ(warning.severity, SEVERITY_WARNING);
    EXPECT_EQ(warning.code, 102);
    EXPECT_EQ(warning.file_name, "");
    EXPECT_EQ(warning.host_path, "");
    EXPECT_EQ(warning.line, NO_LINE);
    EXPECT_FALSE(warning.positioned());
    EXPECT_EQ(collector.lines(),
              (std::vector<std::string>{"Error MAIN.ZEL 12: Global G% does not exist\n",
                                        "Warning: Procedure SUB: declared but never called\n"}));
}

}  // namespace
}  // namespace zs
