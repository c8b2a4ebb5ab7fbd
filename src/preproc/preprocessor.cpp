// The preprocessor's public operations: opening an input, applying the
// settings, the two line readers, positions, closing and reporting. The
// work behind them lives in source_stack (physical lines), macro_table,
// macro_expand and directives; this file sequences it. The record is one
// heap block of the host (constructed in place), so running out of memory
// is a status like any other.
#include "preproc/preprocessor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/hash_table.h"
#include "driver/message_codes.h"
#include "driver/text.h"
#include "options/settings.h"
#include "preproc/directives.h"
#include "preproc/macro_expand.h"
#include "preproc/macro_table.h"
#include "preproc/source_stack.h"

namespace zs {

namespace {

void release_record(Preprocessor* pp) {
    pp_release_macros(pp);
    pp_release_search_paths(pp);
    pp->~Preprocessor();
    plat_free(pp);
}

const char* const NO_MEMORY_TEXT = "Insufficent memory to run pre-processor";

}  // namespace

// Rule: record, split name, open, macro table, options; each failure
// releases what was taken. Trap: with no memory for the record there is
// no position yet, so the callback is called directly, unpositioned.
int pp_open(char* name, bool compact, bool warn_duplicate, bool pass_unknown, bool c_quotes,
            PpErrorCallback callback, Preprocessor** out) {
    *out = nullptr;
    void* block = plat_alloc(sizeof(Preprocessor));
    if (block == nullptr) {
        if (callback != nullptr)
            callback(PP_MSG_NO_MEMORY, SEVERITY_FATAL, "", -1, NO_MEMORY_TEXT);
        return PP_MSG_NO_MEMORY;
    }
    auto* pp = new (block) Preprocessor;
    pp->callback = callback;
    std::string directory;
    std::string file_name;
    txt_split_path(directory, file_name, name);
    SourceFrame& frame = pp->frames[0];
    txt_copy(frame.name, sizeof frame.name, file_name);
    txt_copy(frame.directory, sizeof frame.directory, directory);
    txt_copy(pp->main_directory, sizeof pp->main_directory, directory);
    frame.file = host().open_read(name);
    if (frame.file == nullptr) {
        pp_report(pp, PP_MSG_CANNOT_OPEN, name);
        release_record(pp);
        return PP_MSG_CANNOT_OPEN;
    }
    if (txt_hash_create(&pp->macros, sizeof(Macro), PP_MACRO_BUCKETS, PP_MACRO_BLOCK) != HASH_OK) {
        pp_report(pp, PP_MSG_NO_MEMORY);
        frame.file->close();
        release_record(pp);
        return PP_MSG_NO_MEMORY;
    }
    pp->compact = compact;
    pp->warn_duplicate = warn_duplicate;
    pp->pass_unknown = pass_unknown;
    pp->c_quotes = c_quotes;
    pp->state = 1;
    *out = pp;
    return PP_OK;
}

int pp_open(std::string& name, bool compact, bool warn_duplicate, bool pass_unknown, bool c_quotes,
            PpErrorCallback callback, Preprocessor** out) {
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    int status =
        pp_open(text.data(), compact, warn_duplicate, pass_unknown, c_quotes, callback, out);
    name = text.data();
    return status;
}

void pp_apply_options(Preprocessor* pp) {
    pp_define_text(pp, "_ZELSCAN");
    for (const std::string& d : define_names)
        pp_define_text(pp, d.c_str());
    for (const std::string& u : undefine_names)
        pp_undefine_text(pp, u.c_str());
    for (const std::string& i : include_paths)
        pp_add_include_path(pp, i.c_str());
}

namespace {

// Rule: a line whose first non-blank character is a single '#' is a
// directive, carried out on the text that comment removal left; any other
// line is expanded into the buffer, and `length` is set to its length.
// Traps: "##" starts ordinary text; an unknown directive is handed over
// ending after its name (with the blanks before the '#'), so the client's
// message shows "#pragma", "# pragma".
int read_line(Preprocessor* pp, char* buffer, int size, int& length) {
    length = 0;
    if (size < 1)
        return PP_LINE_FAILED;
    buffer[0] = '\0';
    char line[PP_LINE_SIZE];
    for (;;) {
        int status = pp_read_physical_line(pp, line);
        if (status != PP_OK)
            return status;
        char* p = txt_skip_space(line);
        if (pp->compact && *p == '\0')
            continue;
        if (p[0] == '#' && p[1] != '#') {
            char* name = txt_skip_space(p + 1);
            char* end = name;
            while (*end != '\0' && !is_space(*end))
                ++end;
            char* arguments = end;
            if (*end != '\0') {
                *end = '\0';
                arguments = end + 1;
            }
            int d = pp_find_directive(name);
            if (d == PP_DIR_NOT_FOUND) {
                if (pp->pass_unknown) {
                    txt_copy(buffer, static_cast<std::size_t>(size), line);
                    return PP_UNKNOWN_DIRECTIVE;
                }
                pp_report(pp, PP_MSG_UNRECOGNISED, line);
                continue;
            }
            status = pp_directive_handler(d)(pp, arguments, d);
            if (status != PP_OK)
                return status;
            continue;
        }
        std::int16_t level = PP_LINE_CALL_LEVEL;
        length = pp_expand(pp, buffer, size, line, level, false);
        if (length < 0)
            return PP_LINE_FAILED;
        return PP_OK;
    }
}

}  // namespace

int pp_read_line(Preprocessor* pp, char* buffer, int size) {
    int length = 0;
    return read_line(pp, buffer, size, length);
}

int pp_read_source_line(Preprocessor* pp, char* buffer, int case_mode) {
    for (;;) {
        int length = 0;
        int status = read_line(pp, buffer, PP_LINE_SIZE, length);
        if (status == PP_EOF)
            return PP_EOF;
        if (status == PP_UNKNOWN_DIRECTIVE) {
            diag_report(MSG_UNKNOWN_DIRECTIVE, pp, txt_skip_space(buffer));
            continue;
        }
        if (status != PP_OK)
            return PP_EOF;
        char* p = txt_skip_space(buffer);
        if (*p == '\0')
            continue;
        if (case_mode == PP_UPPER_CASE)
            txt_upper(p, static_cast<std::size_t>(length - (p - buffer)));
        return PP_OK;
    }
}

int pp_current_position(const Preprocessor* pp, std::string& dir, std::string& name,
                        std::int32_t& line) {
    const SourceFrame& f = pp->frames[pp->current];
    dir = f.directory;
    name = f.name;
    line = f.line;
    return PP_OK;
}

std::int32_t pp_current_line(const Preprocessor* pp) {
    return pp->frames[pp->current].line;
}

int pp_close(Preprocessor* pp) {
    if (pp == nullptr || pp->state != 1)
        return PP_OK;
    int result = PP_OK;
    for (int i = pp->current; i >= 0; --i) {
        SourceFrame& f = pp->frames[i];
        if (f.file == nullptr)
            continue;
        if (!f.file->close()) {
            pp_report(pp, PP_MSG_CANNOT_CLOSE, f.name);
            result = PP_MSG_CANNOT_CLOSE;
        }
        f.file.reset();
    }
    pp->state = 0;
    release_record(pp);
    return result;
}

int pp_report(const Preprocessor* pp, int code, ...) {
    const MessageEntry* row = pp_messages;
    while (row->code != 0 && row->code != code)
        ++row;
    char text[PP_MESSAGE_MAX + 1];
    int severity = SEVERITY_FATAL;
    va_list args;
    va_start(args, code);
    if (row->code != 0) {
        severity = row->severity;
        std::vsnprintf(text, sizeof text, row->text, args);
    } else {
        std::snprintf(text, sizeof text, "Error %d occured: no message available", code);
    }
    va_end(args);
    if (pp->callback != nullptr) {
        const SourceFrame& f = pp->frames[pp->current];
        pp->callback(code, severity, f.name, f.line, text);
    }
    return code;
}

}  // namespace zs
