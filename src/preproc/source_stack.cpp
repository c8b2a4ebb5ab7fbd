// Physical lines are read straight into the caller's 512-byte buffer; a
// continued line appends the next read at the backslash, and REM cutting
// and comment removal edit the buffer in place, so nothing is allocated per
// line. A read gives at most the room left: a longer physical line arrives
// in pieces, each counted as a line. The comment state belongs to the
// preprocessor, not to a frame, so a comment left open by an included file
// goes on in the including one. A NUL byte read becomes PP_NUL, so it
// never ends a line early: its clients report it. A REM comment that begins
// "zelscan:" is handed to the sink as it is cut, with what it covers; each
// frame knows whether it has read a statement yet and whether such a
// comment awaits its next one.
#include "preproc/source_stack.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/text.h"
#include "preproc/include_cache.h"

namespace zs {

namespace {

bool is_blank_or_tab(char c) {
    return c == ' ' || c == '\t';
}

// The first quote or R (any case) from `p` on, or `end`. Eight bytes are
// tested at a time where the machine stores them lowest first: a byte is
// one of those exactly when its bits, or with the case bit set, are zero
// after the XOR below; the lowest flag of the zero-byte test is exact.
char* next_quote_or_r(char* p, char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ONES = 0x0101010101010101ULL;
        constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
        auto zero_bytes = [](std::uint64_t x) { return (x - ONES) & ~x & HIGHS; };
        for (; end - p >= 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t found =
                zero_bytes((word | 0x20 * ONES) ^ ('r' * ONES)) | zero_bytes(word ^ ('"' * ONES));
            if (found != 0)
                return p + std::countr_zero(found) / 8;
        }
    }
    while (p < end && *p != '"' && (*p | 0x20) != 'r')
        ++p;
    return p;
}

// Cuts the text at the first REM (any case) outside strings that starts
// the text or follows a blank or a tab; returns the length of what stays,
// and in `rem` where the REM stood (or null). Only quotes and R's matter;
// the characters between them are passed over in words.
std::size_t cut_rem(char* text, std::size_t length, char*& rem) {
    bool in_string = false;
    char* const end = text + length;
    for (char* p = next_quote_or_r(text, end); p < end; p = next_quote_or_r(p + 1, end)) {
        if (*p == '"') {
            in_string = !in_string;
            continue;
        }
        if (in_string)
            continue;
        if ((p == text || is_blank_or_tab(p[-1])) && (p[1] == 'E' || p[1] == 'e') &&
            (p[2] == 'M' || p[2] == 'm')) {
            *p = '\0';
            rem = p;
            return static_cast<std::size_t>(p - text);
        }
    }
    return length;
}

// The first "/*" of the buffer outside strings, or null.
char* find_comment_open(char* buffer, bool c_quotes) {
    if (std::strstr(buffer, "/*") == nullptr)
        return nullptr;  // the common case, found without following strings
    bool in_string = false;
    for (char* p = buffer; *p != '\0'; ++p) {
        if (in_string) {
            if (c_quotes && *p == '\\' && p[1] != '\0')
                ++p;
            else if (*p == '"')
                in_string = false;
            continue;
        }
        if (*p == '"')
            in_string = true;
        else if (p[0] == '/' && p[1] == '*')
            return p;
    }
    return nullptr;
}

// Removes comments from the text just read (at `scan`), the whole buffer
// taken into account for strings and for a comment opened on this line.
// Returns whether the text changed.
bool remove_comments(Preprocessor* pp, char* buffer, char* scan) {
    for (bool changed = false;; changed = true) {
        if (!pp->in_comment) {
            char* open = find_comment_open(buffer, pp->c_quotes);
            if (open == nullptr)
                return changed;
            open[0] = ' ';
            open[1] = ' ';
            pp->in_comment = true;
            scan = open + 1;
        }
        char* close = std::strstr(scan, "*/");
        char* nested = std::strstr(scan, "/*");
        if (nested != nullptr && (close == nullptr || nested + 1 < close))
            pp_report(pp, PP_MSG_NESTED_COMMENT);
        if (close == nullptr) {
            *scan = '\0';
            return true;
        }
        std::memmove(scan, close + 2, std::strlen(close + 2) + 1);
        pp->in_comment = false;
        if (*scan == '\0')
            return true;
    }
}

bool has_text(const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p)
        if (!is_blank_or_tab(*p))
            return true;
    return false;
}

// A REM comment whose text is blanks and then "zelscan:" (any case) goes to
// the sink with what it covers. Trap: inside a /* comment, even one opened
// earlier on the same line, REM is no comment of its own and is passed over.
void note_zelscan_comment(Preprocessor* pp, SourceFrame& frame, const char* text, const char* rem,
                          const char* end, bool continued, std::int32_t first_line) {
    const char* p = rem + 3;
    if (p >= end || !is_blank_or_tab(*p))
        return;
    while (p < end && is_blank_or_tab(*p))
        ++p;
    constexpr const char* PREFIX = "zelscan:";
    for (int i = 0; PREFIX[i] != '\0'; ++i)
        if (p + i >= end || (p[i] | 0x20) != PREFIX[i])
            return;
    if (std::string_view(text, static_cast<std::size_t>(rem - text)).find("/*") !=
        std::string_view::npos)
        return;
    CommentScope scope = CommentScope::Line;
    if (!continued && !has_text(text, rem)) {
        scope = frame.statement_seen ? CommentScope::NextStatement : CommentScope::File;
        frame.comment_pending = frame.comment_pending || scope == CommentScope::NextStatement;
    }
    pp_capture_spoil(pp);
    pp->sink->zelscan_comment(pp_position(pp),
                              std::string_view(p, static_cast<std::size_t>(end - p)), scope,
                              scope == CommentScope::Line ? first_line : frame.line);
}

// A logical line of `end` characters was read: when it holds a statement,
// the current file has seen one, and a zelscan comment waiting for its next
// statement learns which lines that statement spans.
void note_statement(Preprocessor* pp, const char* buffer, std::size_t end,
                    std::int32_t first_line) {
    SourceFrame& at = pp->frames[pp->current];
    if ((!at.statement_seen || at.comment_pending) && has_text(buffer, buffer + end)) {
        at.statement_seen = true;
        if (at.comment_pending) {
            at.comment_pending = false;
            pp_capture_spoil(pp);
            pp->sink->next_statement(pp_position(pp), first_line);
        }
    }
}

}  // namespace

// Rule: read, count, cut REM, remove comments, then continue at a final
// backslash (blanks after it allowed). Traps: the end of an included file
// resumes the including file with the same write position, so a continued
// line goes on there; a continued line that the end of the whole input
// ends is delivered as it stands, and the end comes at the next read;
// after the end of frame 0 nothing is read again; a file that could not be
// closed is popped all the same.
int pp_read_physical_line(Preprocessor* pp, char* buffer) {
    if (pp->input_ended) {
        buffer[0] = '\0';
        return PP_EOF;
    }
    int write = 0;
    bool continued = false;
    std::int32_t first_line = 0;  // of the logical line, for zelscan comments
    buffer[0] = '\0';
    for (;;) {
        SourceFrame& frame = pp->frames[pp->current];
        char* text = buffer + write;
        std::size_t length = 0;
        if (frame.file == nullptr ||
            !frame.file->read_measured_line(text, PP_LINE_SIZE - write, length)) {
            text[0] = '\0';
            if (frame.file != nullptr) {
                if (frame.file->failed())
                    return pp_report(pp, PP_MSG_READ_FAILED, frame.name);
                bool closed = frame.file->close();
                frame.file.reset();
                if (!closed)
                    pp_report(pp, PP_MSG_CANNOT_CLOSE, frame.name);
            }
            if (pp->current > 0) {
                if (pp->capture != nullptr && pp->current == 1)
                    pp_capture_end(pp, write > 0);
                --pp->current;
                continue;
            }
            if (continued) {
                // The backslash is gone; the text before it stays.
                note_statement(pp, buffer, static_cast<std::size_t>(write), first_line);
                return PP_OK;
            }
            pp->input_ended = true;
            buffer[0] = '\0';
            if (pp->in_comment)
                pp_report(pp, PP_MSG_UNEXPECTED_EOF, "*/");
            else if (pp->if_depth > 0)
                pp_report(pp, PP_MSG_UNEXPECTED_EOF, "#endif");
            return PP_EOF;
        }
        for (char* nul = static_cast<char*>(std::memchr(text, '\0', length)); nul != nullptr;
             nul = static_cast<char*>(std::memchr(nul, '\0', length - (nul - text))))
            *nul = PP_NUL;
        if (length > 0 && text[length - 1] == '\n')
            text[--length] = '\0';
        ++frame.line;
        if (write == 0)
            first_line = frame.line;

        if (!pp->c_quotes) {
            char* rem = nullptr;
            const std::size_t full = length;
            length = cut_rem(text, length, rem);
            if (rem != nullptr && !pp->in_comment)
                note_zelscan_comment(pp, frame, text, rem, text + full, write > 0, first_line);
        }
        // The end of the whole buffer: measured again only after a comment
        // was taken out, since that may have edited any part of it.
        std::size_t end = static_cast<std::size_t>(write) + length;
        if (text[0] != '\0' && remove_comments(pp, buffer, text))
            end = std::strlen(buffer);

        // Continuation: a backslash followed only by blanks.
        while (end > 0 && buffer[end - 1] == ' ')
            --end;
        if (end > 0 && buffer[end - 1] == '\\') {
            write = static_cast<int>(end - 1);
            buffer[write] = '\0';
            continued = true;
            continue;
        }
        note_statement(pp, buffer, end, first_line);
        return PP_OK;
    }
}

// Rule: "..." (and <...> with a directory) is tried at the name's own
// directory, else beside the main file; then, and for <...> alone, along
// the search paths with the name part only. Trap: the stack is unchanged
// when nothing opens, so the message names the including file.
int pp_open_include(Preprocessor* pp, char* name, bool angle_form) {
    std::string directory;
    std::string file_name;
    txt_split_path(directory, file_name, name);
    std::unique_ptr<InputFile> file;
    if (!angle_form || !directory.empty()) {
        std::string path =
            (directory.empty() ? std::string(pp->main_directory) : directory) + file_name;
        file = pp->host->open_read(path);
    }
    for (SearchPath* s = pp->search_paths; file == nullptr && s != nullptr; s = s->next)
        file = pp->host->open_read(std::string(s->text) + file_name);
    if (file == nullptr)
        return pp_report(pp, PP_MSG_CANNOT_OPEN, name);
    pp->sink->file_opened(*file);
    pp_capture_spoil(pp);  // a header that includes another is not cached

    SourceFrame& frame = pp->frames[++pp->current];
    frame.host_path = file->host_path();
    frame.file = std::move(file);
    txt_copy(frame.name, sizeof frame.name, file_name);
    txt_copy(frame.directory, sizeof frame.directory, directory);
    frame.line = 0;
    frame.statement_seen = false;
    frame.comment_pending = false;
    pp_include_from_cache(pp, name, angle_form);
    return PP_OK;
}

int pp_add_include_path(Preprocessor* pp, const char* text) {
    std::size_t length = std::strlen(text);
    if (length >= static_cast<std::size_t>(PP_DIR_MAX))
        return pp_report(pp, PP_MSG_INCLUDE_PATH_LONG, text);
    auto* entry = static_cast<SearchPath*>(pp->host->allocate(sizeof(SearchPath)));
    if (entry == nullptr)
        return pp_report(pp, PP_MSG_NO_MEMORY);
    entry->next = nullptr;
    std::memcpy(entry->text, text, length);
    entry->text[length] = '\\';
    entry->text[length + 1] = '\0';
    SearchPath** tail = &pp->search_paths;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = entry;
    return PP_OK;
}

void pp_release_search_paths(Preprocessor* pp) {
    for (SearchPath* s = pp->search_paths; s != nullptr;) {
        SearchPath* next = s->next;
        pp->host->release(s);
        s = next;
    }
    pp->search_paths = nullptr;
}

}  // namespace zs
