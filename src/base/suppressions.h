// Silencing of warnings: the codes of --ignore, and the rules of
// "REM zelscan: disable=" comments by file and line. `Diagnostics` asks it
// of every warning before counting one; a silenced warning reaches no sink
// and no counter. Only warnings can be silenced.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/message_entry.h"

namespace zs {

struct Position;

/// What a "REM zelscan:" comment covers: the logical line it ends (it
/// follows a statement), its own line and the next statement of its file
/// (it stands alone on its line), or the whole file (it stands before the
/// file's first statement).
enum class CommentScope { Line, NextStatement, File };

/// A code of a zelscan comment that cannot be taken: its main message
/// (112 for an error, 113 for an unknown code) and the code's text.
struct CommentProblem {
    int message;
    std::string code;
};

class Suppressions {
  public:
    Suppressions();
    /// The tables whose codes comments may name (the main table alone until
    /// set); each ends with a row of code 0.
    /// The tables stay the caller's (constant data), so setting them takes no heap.
    void set_code_tables(std::span<const MessageEntry* const> tables) { tables_ = tables; }
    /// Drops every warning of `code`, wherever it stands.
    void ignore(int code) { ignored_.push_back(code); }
    /// Takes a comment at `at` whose text runs from "zelscan:" on: each
    /// warning code of its `disable=CODE[,CODE...]` is silenced over the
    /// scope (Line: `first_line` to `at.line`). A comment is taken once
    /// however often its file is read. Returns the codes it could not take.
    std::vector<CommentProblem> comment(const Position& at, std::string_view text,
                                        CommentScope scope, std::int32_t first_line);
    /// The statement after NextStatement comments of `at`'s file: the
    /// lines `first_line` to `at.line`.
    void next_statement(const Position& at, std::int32_t first_line);
    /// True when a warning of `code` at `at` is silenced.
    bool silenced(int code, const Position& at) const;

  private:
    struct LineRule {
        int code;
        std::int32_t first, last;
    };
    struct FileRules {
        std::vector<int> whole_file;
        std::vector<LineRule> lines;
        std::vector<int> pending;            // awaiting the next statement
        std::vector<std::int32_t> comments;  // lines of the comments taken
    };

    std::span<const MessageEntry* const> tables_;
    std::vector<int> ignored_;
    std::unordered_map<std::string, FileRules> files_;  // by host path
};

}  // namespace zs
