// Shared set-up of the preprocessor's tests: the in-memory host, a
// callback that records every message as one line, and helpers that open a
// preprocessor over in-memory files and read it to the end.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/text.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "platform/host.h"
#include "preproc/preprocessor.h"

namespace zs::pp_test {

/// Every message of the preprocessor, as "severity NAME line: text".
inline std::vector<std::string> messages;
inline std::vector<int> message_codes;

inline void record_message(int code, int severity, std::string_view file_name, std::int32_t line,
                           std::string_view text) {
    message_codes.push_back(code);
    messages.push_back(std::to_string(severity) + " " + std::string(file_name) + " " +
                       std::to_string(line) + ": " + std::string(text));
}

/// The lines a preprocessor delivered and the status that ended them.
struct ReadResult {
    std::vector<std::string> lines;
    int status = PP_OK;
};

class PpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = set_host(&host_);
        messages.clear();
        message_codes.clear();
        diag_reset();
        settings_reset();
    }
    void TearDown() override {
        if (pp_ != nullptr)
            pp_close(pp_);
        EXPECT_EQ(host_.live_blocks(), 0) << "heap blocks not released";
        settings_reset();
        diag_reset();
        set_host(previous_);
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
        if (pp_ != nullptr)
            pp_close(pp_);
        pp_ = nullptr;
        int status = pp_open(name, compact, true, pass_unknown, c_quotes, record_message, &pp_);
        EXPECT_EQ(status, PP_OK);
        if (status == PP_OK)
            pp_apply_options(pp_);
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

    FakeHost host_;
    Host* previous_ = nullptr;
    Preprocessor* pp_ = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace zs::pp_test
