// Shared set-up of the preprocessor's tests: a host that holds files in
// memory (and can fail a read, a close or the N-th heap block on request),
// a callback that records every message as one line, and helpers that open
// a preprocessor over those files and read it to the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/text.h"
#include "options/settings.h"
#include "platform/host.h"
#include "preproc/preprocessor.h"

namespace zs::pp_test {

/// Files by upper-case DOS path; reads as fgets does.
class MemoryHost : public Host {
  public:
    std::map<std::string, std::string> files;
    std::set<std::string> fail_read;   // the first read of these fails
    std::set<std::string> fail_close;  // closing these fails
    std::vector<std::string> opened;   // every path tried, in order
    std::string out;
    std::string err;
    long fail_alloc_at = -1;  // index of the allocation that fails (-1: none)
    long allocations = 0;
    long live_blocks = 0;

    class File : public InputFile {
      public:
        File(const std::string& text, bool fail_read, bool fail_close)
            : text_(text), fail_read_(fail_read), fail_close_(fail_close) {}
        bool read_line(char* buffer, std::size_t size) override {
            if (fail_read_) {
                failed_ = true;
                return false;
            }
            if (pos_ >= text_.size() || size < 2)
                return false;
            std::size_t n = 0;
            while (n + 1 < size && pos_ < text_.size()) {
                char c = text_[pos_++];
                buffer[n++] = c;
                if (c == '\n')
                    break;
            }
            buffer[n] = '\0';
            return true;
        }
        bool failed() const override { return failed_; }
        bool close() override { return !fail_close_; }

      private:
        std::string text_;
        std::size_t pos_ = 0;
        bool fail_read_;
        bool fail_close_;
        bool failed_ = false;
    };

    void write_out(std::string_view bytes) override { out += bytes; }
    void write_err(std::string_view bytes) override { err += bytes; }
    std::optional<std::string> get_env(std::string_view) override { return std::nullopt; }
    std::unique_ptr<InputFile> open_read(std::string_view path) override {
        std::string key(path);
        txt_upper(key);
        opened.push_back(key);
        auto it = files.find(key);
        if (it == files.end())
            return nullptr;
        return std::make_unique<File>(it->second, fail_read.count(key) != 0,
                                      fail_close.count(key) != 0);
    }
    std::unique_ptr<OutputFile> open_write(std::string_view) override { return nullptr; }
    bool file_exists(std::string_view path) override {
        std::string key(path);
        txt_upper(key);
        return files.count(key) != 0;
    }
    bool delete_file(std::string_view) override { return false; }
    std::vector<DirEntry> find_files(std::string_view) override { return {}; }
    DateTime now() override { return {}; }
    void* allocate(std::size_t size) override {
        if (allocations++ == fail_alloc_at)
            return nullptr;
        ++live_blocks;
        return std::malloc(size);
    }
    void release(void* block) override {
        --live_blocks;
        std::free(block);
    }
    [[noreturn]] void exit(int status) override { throw ExitRequest{status}; }
};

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
        EXPECT_EQ(host_.live_blocks, 0) << "heap blocks not released";
        settings_reset();
        diag_reset();
        set_host(previous_);
    }

    void file(const std::string& name, const std::string& text) { host_.files[name] = text; }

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

    MemoryHost host_;
    Host* previous_ = nullptr;
    Preprocessor* pp_ = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace zs::pp_test
