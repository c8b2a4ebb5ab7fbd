// The preprocessor's face to its clients. A client opens a `PpReader` on
// one file with the run's options and a sink for its messages, reads
// finished logical lines until PP_EOF, and lets the reader go, which closes
// the file:
//
//     PpReader reader;
//     if (reader.open(host, name, options, sink) == PP_OK)
//         while (reader.read_source_line(line, PP_UPPER_CASE) == PP_OK) ...
//
// Everything an instance knows (its host, sink, source stack, macros,
// conditional stack, comment state and search paths) lives in the record,
// so each file starts fresh and instances share nothing but the constant
// message table. The record is one heap block from the host, so a test can
// fail it. A fatal message unwinds out of the preprocessor (the sink throws);
// the reader then releases the record on the way. So does an exhausted
// heap of the standard library (std::bad_alloc): inside any operation here
// it becomes the preprocessor's own fatal message, -10109.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/message_entry.h"
#include "base/text.h"
#include "platform/host.h"
#include "platform/text_mode.h"

namespace zs {

struct HashTable;
class PpIncludeCache;
struct PpIncludeCapture;
struct PpCachedInclude;

/// Statuses of the preprocessor's operations.
inline constexpr int PP_OK = -2;
inline constexpr int PP_EOF = -36;
inline constexpr int PP_LINE_FAILED = -1;
inline constexpr int PP_UNKNOWN_DIRECTIVE = -10133;

/// Case modes of `pp_read_source_line`.
inline constexpr int PP_UPPER_CASE = -3;
inline constexpr int PP_KEEP_CASE = -4;

/// Message codes of `pp_messages`.
inline constexpr int PP_MSG_UNEXPECTED_EOF = -10100;
inline constexpr int PP_MSG_CANNOT_OPEN = -10101;
inline constexpr int PP_MSG_DIVIDE_BY_ZERO = -10102;
inline constexpr int PP_MSG_CANNOT_CLOSE = -10103;
inline constexpr int PP_MSG_INCLUDE_DEPTH = -10104;
inline constexpr int PP_MSG_INCLUDE_EXPECTED = -10105;
inline constexpr int PP_MSG_INCLUDE_MISMATCH = -10106;
inline constexpr int PP_MSG_CANNOT_EXPAND_IF = -10107;
inline constexpr int PP_MSG_IF_DEPTH = -10108;
inline constexpr int PP_MSG_NO_MEMORY = -10109;
inline constexpr int PP_MSG_BAD_DEFINE_NAME = -10110;
inline constexpr int PP_MSG_BAD_DEFINITION = -10111;
inline constexpr int PP_MSG_UNDEF_MISSING = -10112;
inline constexpr int PP_MSG_UNDEF_BAD = -10113;
inline constexpr int PP_MSG_LINE_BAD = -10114;
inline constexpr int PP_MSG_LINE_OVERFLOW = -10115;
inline constexpr int PP_MSG_LINE_SPACE = -10116;
inline constexpr int PP_MSG_LINE_NO_NAME = -10117;
inline constexpr int PP_MSG_READ_FAILED = -10118;
inline constexpr int PP_MSG_EXPECTED_PAREN = -10119;
inline constexpr int PP_MSG_BAD_ARGUMENTS = -10120;
inline constexpr int PP_MSG_DUPLICATE = -10121;
inline constexpr int PP_MSG_CIRCULAR = -10122;
inline constexpr int PP_MSG_UNDEF_UNKNOWN = -10123;
inline constexpr int PP_MSG_CIRCULAR_UNDEF = -10124;
inline constexpr int PP_MSG_NESTED_COMMENT = -10125;
inline constexpr int PP_MSG_UNRECOGNISED = -10126;
inline constexpr int PP_MSG_ELSE_UNMATCHED = -10127;
inline constexpr int PP_MSG_ENDIF_UNMATCHED = -10128;
inline constexpr int PP_MSG_MISMATCHED_QUOTE = -10129;
inline constexpr int PP_MSG_INCLUDE_PATH_LONG = -10130;
inline constexpr int PP_MSG_BAD_IF = -10131;
inline constexpr int PP_MSG_MISSING_IDENT = -10132;
inline constexpr int PP_MSG_LINE_TOO_LONG = -10134;

/// A NUL byte of the input as the lines a preprocessor delivers carry it.
/// Lines are C strings, so the physical reader writes this byte for each
/// NUL it reads; no decoded text holds it otherwise, since a Ctrl-Z ends a
/// DOS text. A client that meets it has met a NUL.
inline constexpr char PP_NUL = CTRL_Z;

/// The preprocessor's message table, ended by a row of code 0.
extern const MessageEntry pp_messages[];

/// Fixed sizes: one line buffer (511 characters and a NUL), the include
/// frames, the open conditional levels, the widths of frame texts (those of
/// the path helpers and the diagnostics, named here as the preprocessor
/// uses them).
inline constexpr int PP_LINE_SIZE = 512;
inline constexpr int PP_MAX_FRAMES = 16;
inline constexpr int PP_MAX_IF_DEPTH = 31;
inline constexpr int PP_NAME_MAX = static_cast<int>(FILE_NAME_MAX);
inline constexpr int PP_DIR_MAX = static_cast<int>(DIR_MAX);
inline constexpr int PP_PATH_MAX = static_cast<int>(PATH_MAX_CHARS);
inline constexpr int PP_MESSAGE_MAX = MESSAGE_TEXT_MAX;

/// Where the preprocessor's messages go. Its own messages arrive formatted,
/// with their code and severity; an unknown directive it passes over is
/// handed to the client, whose message it is.
class PpSink : public MessageSink {
  public:
    /// `text`: the directive as written (from its '#', blanks before it
    /// dropped).
    virtual void unknown_directive(const Position& at, std::string_view text) = 0;
    /// Told of every file the preprocessor opens, the main file and each
    /// include (so that a client can know every file a run reads).
    virtual void file_opened(const InputFile& file) { (void)file; }
    /// A "REM zelscan:" comment, handed over as it is read, before its REM
    /// text is dropped: `text` from "zelscan:" to the end of the physical
    /// line, `first_line` the first line of the logical line it ends.
    virtual void zelscan_comment(const Position& at, std::string_view text, CommentScope scope,
                                 std::int32_t first_line) {
        (void)at, (void)text, (void)scope, (void)first_line;
    }
    /// After a NextStatement comment of this file, the next statement: the
    /// lines `first_line` to `at.line`.
    virtual void next_statement(const Position& at, std::int32_t first_line) {
        (void)at, (void)first_line;
    }
};

/// How a file is read, and what the command line defines: taken in when a
/// file is opened (the lists are read then and not kept).
struct PpOptions {
    bool compact = false;                    ///< drop blank lines, copy white space as one blank
    bool warn_duplicate = true;              ///< warn of a #define of a defined name
    bool pass_unknown = true;                ///< hand unknown directives to the client
    bool c_quotes = false;                   ///< C strings and escapes; no REM comments
    std::span<const std::string> defines;    ///< -D texts, in order
    std::span<const std::string> undefines;  ///< -U names, in order
    std::span<const std::string> include_paths;  ///< -I directories, in order
    /// Where headers read by the client's source-line reader are kept and
    /// replayed from (include_cache.h); none when null.
    PpIncludeCache* include_cache = nullptr;
};

/// One level of the source stack.
struct SourceFrame {
    std::unique_ptr<InputFile> file;      ///< open file, or null once closed
    char name[PP_NAME_MAX + 1] = {};      ///< name part, upper case: what messages show
    char directory[PP_DIR_MAX + 1] = {};  ///< directory part with its separator, or empty
    std::string host_path;                ///< the file as the host opened it
    std::int32_t line = 0;                ///< physical lines read so far
    bool statement_seen = false;          ///< a line with text other than comments was read
    bool comment_pending = false;         ///< a zelscan comment awaits the next statement
};

/// One `-I` directory, ending in '\'; a heap block of its own.
struct SearchPath {
    SearchPath* next;
    char text[PP_DIR_MAX + 2];
};

/// One open input with everything it has defined.
struct Preprocessor {
    Host* host = nullptr;
    PpSink* sink = nullptr;  ///< set by pp_open, before anything is read
    SourceFrame frames[PP_MAX_FRAMES];
    int current = 0;  ///< index of the top frame
    HashTable* macros = nullptr;
    bool warn_duplicate = false;
    bool in_comment = false;
    bool compact = false;
    bool pass_unknown = false;
    bool c_quotes = false;
    bool input_ended = false;  ///< frame 0 has ended: nothing more to read
    char main_directory[PP_DIR_MAX + 1] = {};
    std::uint8_t before_else[PP_MAX_IF_DEPTH + 1] = {};  ///< index = level (1 to 31)
    std::int16_t if_depth = 0;
    std::int16_t state = 0;              ///< 1 open, 0 closed
    SearchPath* search_paths = nullptr;  ///< in the order added
    std::uint32_t circular_pass = 0;     ///< generation of the circularity test
    /// Every name a definition's text has named (only a macro so named
    /// can be part of a cycle); made at the first such name.
    HashTable* named_names = nullptr;
    /// The run's header cache (include_cache.h), or null.
    PpIncludeCache* include_cache = nullptr;
    /// The cache's number for the options applied (0 before any).
    std::uint32_t options_id = 0;
    /// No #define or #undef since the options: the macros are theirs.
    bool macros_as_opened = false;
    /// Read by `pp_read_source_line`, whose blank lines go nowhere.
    bool reading_source = false;
    /// The header being taken into the cache, owned here; or null.
    PpIncludeCapture* capture = nullptr;
    /// The cached header whose definitions the macro table borrows.
    std::shared_ptr<const PpCachedInclude> borrowed;
};

/// Opens `name` (upper-cased in place) and gives a new instance in `*out`.
/// Returns PP_OK, -10101 (cannot open; reported) or -10109 (no memory).
/// Only the four reading flags of `options` are taken here.
int pp_open(Host& host, char* name, const PpOptions& options, PpSink& sink, Preprocessor** out);
int pp_open(Host& host, std::string& name, const PpOptions& options, PpSink& sink,
            Preprocessor** out);

/// Predefines _ZELSCAN, then applies every -D, every -U and every -I of
/// `options`, in that order.
void pp_apply_options(Preprocessor* pp, const PpOptions& options);

/// Reads the next logical line, expanded, into `buffer` (at most size - 1
/// characters). Returns PP_OK, PP_EOF, PP_UNKNOWN_DIRECTIVE,
/// PP_LINE_FAILED or a message code. A line whose expansion does not fit
/// is reported (-10134) and passed over.
int pp_read_line(Preprocessor* pp, char* buffer, int size);

/// The client's reader: the next non-blank line into `buffer` (at least
/// 512 bytes), upper-cased from its first non-blank character with
/// PP_UPPER_CASE. Returns PP_OK or PP_EOF (also after a failure); with PP_OK
/// the line's length goes to `*length` when given.
int pp_read_source_line(Preprocessor* pp, char* buffer, int case_mode,
                        std::size_t* length = nullptr);

/// The current frame's directory, name and line. Returns PP_OK.
int pp_current_position(const Preprocessor* pp, std::string& dir, std::string& name,
                        std::int32_t& line);

/// The current frame as a message position (views into the record, valid
/// until the next read).
Position pp_position(const Preprocessor* pp);

/// The current frame's line number.
std::int32_t pp_current_line(const Preprocessor* pp);

/// Closes every open file, releases the macros and the record. Returns
/// PP_OK or -10103. Null or a closed instance: PP_OK.
int pp_close(Preprocessor* pp);

/// Closes the open files from the current frame down and reports each that
/// fails (-10103), keeping the frames: a file closed is read on from the
/// text it holds. Returns PP_OK or -10103.
int pp_close_files(Preprocessor* pp);

/// Formats a message of `pp_messages` and hands it to the sink at the
/// current position. Returns the code (a fatal message does not return).
int pp_report(const Preprocessor* pp, int code, ...);

/// One open preprocessor, closed when the reader goes. The open sequence
/// (open, then the options) and the close happen here and nowhere else.
class PpReader {
  public:
    PpReader() = default;
    ~PpReader();
    PpReader(const PpReader&) = delete;
    PpReader& operator=(const PpReader&) = delete;

    /// `pp_open` and `pp_apply_options`. Returns PP_OK, or the failure of
    /// the open (reported; the reader stays closed).
    int open(Host& host, std::string& name, const PpOptions& options, PpSink& sink);
    /// Closes now, reporting a file that cannot be closed (-10103). Returns
    /// PP_OK or -10103; harmless when closed.
    int close();
    /// Lets the preprocessor go without closing its files or reporting
    /// anything: the reading ended at a fatal message. Harmless when closed.
    void abandon();

    bool is_open() const { return pp_ != nullptr; }
    Preprocessor* get() const { return pp_; }

    /// `pp_read_source_line` on the open preprocessor.
    int read_source_line(char* buffer, int case_mode, std::size_t* length = nullptr) {
        return pp_read_source_line(pp_, buffer, case_mode, length);
    }
    /// The current position; none while closed.
    Position position() const { return pp_ != nullptr ? pp_position(pp_) : Position{}; }

  private:
    Preprocessor* pp_ = nullptr;
    int unwinding_at_open_ = 0;
};

}  // namespace zs
