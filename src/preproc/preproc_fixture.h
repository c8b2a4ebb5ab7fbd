// Shared set-up of the preprocessor's tests: the in-memory host, a sink
// that records every message as one line, and helpers that open a
// preprocessor over in-memory files and read it to the end.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/text.h"
#include "platform/fake_host.h"
#include "platform/host.h"
#include "preproc/preprocessor.h"

namespace zs::pp_test {

/// Records every message as "severity NAME line: text" and its code; an
/// unknown directive handed to the client as "client NAME line: text";
/// every file opened; a zelscan comment as "comment NAME line SCOPE first:
/// text" and the statement after one as "statement NAME first-line". A
/// fatal message is recorded like any other (the run's diagnostics throw;
/// here the preprocessor's own status after it can be seen).
class RecordingSink : public PpSink {
  public:
    void message(int code, int severity, const Position& at, std::string_view text) override {
        codes.push_back(code);
        lines.push_back(std::to_string(severity) + " " + std::string(at.file_name) + " " +
                        std::to_string(at.line) + ": " + std::string(text));
    }
    void unknown_directive(const Position& at, std::string_view text) override {
        lines.push_back("client " + std::string(at.file_name) + " " + std::to_string(at.line) +
                        ": " + std::string(text));
    }
    void file_opened(const InputFile& file) override { opened.push_back(file.host_path()); }
    void zelscan_comment(const Position& at, std::string_view text, CommentScope scope,
                         std::int32_t first_line) override {
        const char* names[] = {"line", "next", "file"};
        lines.push_back("comment " + std::string(at.file_name) + " " + std::to_string(at.line) +
                        " " + names[static_cast<int>(scope)] + " " + std::to_string(first_line) +
                        ": " + std::string(text));
    }
    void next_statement(const Position& at, std::int32_t first_line) override {
        lines.push_back("statement " + std::string(at.file_name) + " " +
                        std::to_string(first_line) + "-" + std::to_string(at.line));
    }

    std::vector<std::string> lines;
    std::vector<int> codes;
    /// The host path of every file opened, in order.
    std::vector<std::string> opened;
};

/// The lines a preprocessor delivered and the status that ended them.
struct ReadResult {
    std::vector<std::string> lines;
    int status = PP_OK;
};

class PpTest : public ::testing::Test {
  protected:
    void TearDown() override {
        reader_.close();
        EXPECT_EQ(host_.live_blocks(), 0) << "heap blocks not released";
    }

    void file(const std::string& name, const std::string& text) { host_.add_file(name, text); }

    /// Opens MAIN.ZEL (or `name`) as every client does, options applied.
    Preprocessor* open(const std::string& text, bool c_quotes = false, bool compact = false,
                       bool pass_unknown = true) {
        file("MAIN.ZEL", text);
        return open_file("MAIN.ZEL", c_quotes, compact, pass_unknown);
    }
    Preprocessor* open_file(std::string name, bool c_quotes = false, bool compact = false,
                            bool pass_unknown = true) {
        options_.c_quotes = c_quotes;
        options_.compact = compact;
        options_.pass_unknown = pass_unknown;
        options_.defines = defines;
        options_.undefines = undefines;
        options_.include_paths = include_paths;
        int status = reader_.open(host_, name, options_, sink_);
        EXPECT_EQ(status, PP_OK);
        pp_ = reader_.get();
        return pp_;
    }

    /// `pp_read_line` until it stops delivering.
    ReadResult read_lines() {
        ReadResult r;
        char buffer[PP_LINE_SIZE];
        for (;;) {
            r.status = pp_read_line(pp_, buffer, PP_LINE_SIZE);
            if (r.status != PP_OK)
                return r;
            r.lines.emplace_back(buffer);
        }
    }
    /// Lines of `text` read with `pp_read_line`.
    ReadResult read(const std::string& text, bool c_quotes = false) {
        open(text, c_quotes);
        return read_lines();
    }
    /// `pp_read_source_line` until PP_EOF, each line with its position.
    std::vector<std::string> read_source(int case_mode = PP_UPPER_CASE) {
        std::vector<std::string> lines;
        char buffer[PP_LINE_SIZE];
        std::string dir;
        std::string name;
        std::int32_t line = 0;
        while (pp_read_source_line(pp_, buffer, case_mode) == PP_OK) {
            pp_current_position(pp_, dir, name, line);
            lines.push_back(name + " " + std::to_string(line) + ": " + buffer);
        }
        return lines;
    }

    /// The -D, -U and -I texts the next open applies.
    std::vector<std::string> defines, undefines, include_paths;

    FakeHost host_;
    RecordingSink sink_;
    PpOptions options_;
    PpReader reader_;
    Preprocessor* pp_ = nullptr;
    /// Every message so far, as the sink records them.
    std::vector<std::string>& messages = sink_.lines;
    std::vector<int>& message_codes = sink_.codes;
};

using Lines = std::vector<std::string>;

}  // namespace zs::pp_test
