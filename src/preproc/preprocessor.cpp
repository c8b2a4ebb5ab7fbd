// The preprocessor's public operations: opening an input, applying the
// settings, the two line readers, positions, closing and reporting. The
// work behind them lives in source_stack (physical lines), macro_table,
// macro_expand and directives; this file sequences it. The record is one
// heap block of the host (constructed in place), so running out of memory
// is a status like any other.
#include "preproc/preprocessor.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "base/hash_table.h"
#include "base/text.h"
#include "preproc/directives.h"
#include "preproc/include_cache.h"
#include "preproc/macro_expand.h"
#include "preproc/macro_table.h"
#include "preproc/source_stack.h"

namespace zs {

namespace {

// A record closed in a run with a header cache is kept there, emptied, for
// the next file: made again in place, as a new one starts, with only its
// macro tables (emptied) and their blocks kept.
void release_record(Preprocessor* pp) {
    pp_capture_drop(pp);
    if (PpIncludeCache* keeper = pp->include_cache;
        keeper != nullptr && keeper->has_room_for_spare()) {
        pp_clear_macros(pp);
        pp_release_search_paths(pp);
        Host* host = pp->host;
        HashTable* macros = pp->macros;
        HashTable* named_names = pp->named_names;
        pp->~Preprocessor();
        new (pp) Preprocessor;
        pp->host = host;
        pp->macros = macros;
        pp->named_names = named_names;
        keeper->keep_spare(pp);
        return;
    }
    pp_release_macros(pp);
    pp_release_search_paths(pp);
    Host& host = *pp->host;
    pp->~Preprocessor();
    host.release(pp);
}

const char* const NO_MEMORY_TEXT = "Insufficent memory to run pre-processor";

// An exhausted heap of the standard library inside an operation on an open
// record: the preprocessor's own fatal message at the position being read.
// The report unwinds; should the sink return, the input is ended and the
// operation gives `failed`.
template <typename Body>
int guarded(Preprocessor* pp, int failed, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        pp->input_ended = true;
        pp_report(pp, PP_MSG_NO_MEMORY);
        return failed;
    }
}

}  // namespace

// Rule: record, split name, open, macro table, options. The record is held
// until it is handed out, so it is released when opening fails and when a
// fatal message or an exhausted heap unwinds. Trap: with no memory for the
// record there is no position yet, so the message goes to the sink
// unpositioned.
int pp_open(Host& host, char* name, const PpOptions& options, PpSink& sink, Preprocessor** out) {
    *out = nullptr;
    Preprocessor* pp =
        options.include_cache != nullptr ? options.include_cache->take_spare(host) : nullptr;
    if (pp == nullptr) {
        void* block = host.allocate(sizeof(Preprocessor));
        if (block == nullptr) {
            sink.message(PP_MSG_NO_MEMORY, SEVERITY_FATAL, Position{}, NO_MEMORY_TEXT);
            return PP_MSG_NO_MEMORY;
        }
        pp = new (block) Preprocessor;
        pp->host = &host;
    }
    pp->sink = &sink;
    pp->include_cache = options.include_cache;
    struct Hold {
        Preprocessor* pp;
        ~Hold() {
            if (pp != nullptr)
                release_record(pp);
        }
    } hold{pp};
    const int status = guarded(pp, PP_MSG_NO_MEMORY, [&] {
        std::string directory;
        std::string file_name;
        txt_split_path(directory, file_name, name);
        SourceFrame& frame = pp->frames[0];
        txt_copy(frame.name, sizeof frame.name, file_name);
        txt_copy(frame.directory, sizeof frame.directory, directory);
        txt_copy(pp->main_directory, sizeof pp->main_directory, directory);
        frame.file = host.open_read(name);
        if (frame.file == nullptr)
            return pp_report(pp, PP_MSG_CANNOT_OPEN, name);
        frame.host_path = frame.file->host_path();
        sink.file_opened(*frame.file);
        if (pp->macros == nullptr && txt_hash_create(host, &pp->macros, sizeof(Macro),
                                                     PP_MACRO_BUCKETS, PP_MACRO_BLOCK) != HASH_OK) {
            frame.file->close();
            return pp_report(pp, PP_MSG_NO_MEMORY);
        }
        return PP_OK;
    });
    if (status != PP_OK)
        return status;
    pp->compact = options.compact;
    pp->warn_duplicate = options.warn_duplicate;
    pp->pass_unknown = options.pass_unknown;
    pp->c_quotes = options.c_quotes;
    pp->state = 1;
    hold.pp = nullptr;
    *out = pp;
    return PP_OK;
}

int pp_open(Host& host, std::string& name, const PpOptions& options, PpSink& sink,
            Preprocessor** out) {
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    int status = pp_open(host, text.data(), options, sink, out);
    name = text.data();
    return status;
}

void pp_apply_options(Preprocessor* pp, const PpOptions& options) {
    guarded(pp, PP_MSG_NO_MEMORY, [&] {
        pp_define_text(pp, "_ZELSCAN");
        for (const std::string& d : options.defines)
            pp_define_text(pp, d.c_str());
        for (const std::string& u : options.undefines)
            pp_undefine_text(pp, u.c_str());
        for (const std::string& i : options.include_paths)
            pp_add_include_path(pp, i.c_str());
        pp->include_cache = options.include_cache;
        if (pp->include_cache != nullptr)
            pp->options_id = pp->include_cache->options_id(options);
        pp->macros_as_opened = true;
        return PP_OK;
    });
}

namespace {

// Rule: a line whose first non-blank character is a single '#' is a
// directive, carried out on the text that comment removal left; any other
// line is expanded into the buffer, and `length` is set to its length. A
// line whose expansion does not fit is reported (-10134) and the next one
// read.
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
        std::int32_t level = PP_LINE_CALL_LEVEL;
        length = pp_expand(pp, buffer, size, line, level, false);
        if (length == PP_EXPANSION_TOO_LONG) {
            // The line is lost, but said so; the next line is read.
            length = 0;
            buffer[0] = '\0';
            pp_report(pp, PP_MSG_LINE_TOO_LONG);
            continue;
        }
        if (length < 0)
            return PP_LINE_FAILED;
        return PP_OK;
    }
}

// A blank line goes nowhere; anything else read while a header is taken
// into the cache keeps it out.
int read_source_line(Preprocessor* pp, char* buffer, int case_mode, std::size_t* line_length) {
    pp->reading_source = true;
    for (;;) {
        int length = 0;
        int status = read_line(pp, buffer, PP_LINE_SIZE, length);
        if (status == PP_EOF)
            return PP_EOF;
        if (status == PP_UNKNOWN_DIRECTIVE) {
            pp_capture_spoil(pp);
            pp->sink->unknown_directive(pp_position(pp), txt_skip_space(buffer));
            continue;
        }
        if (status != PP_OK) {
            pp_capture_spoil(pp);
            return PP_EOF;
        }
        char* p = txt_skip_space(buffer);
        if (*p == '\0')
            continue;
        pp_capture_spoil(pp);
        if (case_mode == PP_UPPER_CASE)
            txt_upper(p, static_cast<std::size_t>(length - (p - buffer)));
        if (line_length != nullptr)
            *line_length = static_cast<std::size_t>(length);
        return PP_OK;
    }
}

}  // namespace

int pp_read_line(Preprocessor* pp, char* buffer, int size) {
    // Every line this reader gives is seen: no header read here is cached.
    pp->reading_source = false;
    pp_capture_spoil(pp);
    return guarded(pp, PP_MSG_NO_MEMORY, [&] {
        int length = 0;
        const int status = read_line(pp, buffer, size, length);
        pp_capture_spoil(pp);
        return status;
    });
}

int pp_read_source_line(Preprocessor* pp, char* buffer, int case_mode, std::size_t* line_length) {
    return guarded(pp, PP_EOF,
                   [&] { return read_source_line(pp, buffer, case_mode, line_length); });
}

int pp_current_position(const Preprocessor* pp, std::string& dir, std::string& name,
                        std::int32_t& line) {
    const SourceFrame& f = pp->frames[pp->current];
    dir = f.directory;
    name = f.name;
    line = f.line;
    return PP_OK;
}

Position pp_position(const Preprocessor* pp) {
    const SourceFrame& f = pp->frames[pp->current];
    return Position{f.name, f.host_path, f.line};
}

std::int32_t pp_current_line(const Preprocessor* pp) {
    return pp->frames[pp->current].line;
}

// The record goes whatever happens while the files are closed (a report
// that meets an exhausted heap included), and the files with it.
int pp_close(Preprocessor* pp) {
    if (pp == nullptr || pp->state != 1)
        return PP_OK;
    struct Release {
        Preprocessor* pp;
        ~Release() {
            pp->state = 0;
            release_record(pp);
        }
    } release{pp};
    return pp_close_files(pp);
}

int pp_close_files(Preprocessor* pp) {
    int result = PP_OK;
    for (int i = pp->current; i >= 0; --i) {
        SourceFrame& f = pp->frames[i];
        if (f.file != nullptr && !f.file->close()) {
            result = PP_MSG_CANNOT_CLOSE;
            pp_report(pp, PP_MSG_CANNOT_CLOSE, f.name);
        }
    }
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
    int n = 0;
    if (row->code != 0) {
        severity = row->severity;
        n = std::vsnprintf(text, sizeof text, row->text, args);
    } else {
        n = std::snprintf(text, sizeof text, "Error %d occured: no message available", code);
    }
    va_end(args);
    // A text taken from a line shows its NUL bytes as they were read.
    const std::size_t length = n < 0 ? 0 : std::min<std::size_t>(n, PP_MESSAGE_MAX);
    std::replace(text, text + length, PP_NUL, '\0');
    pp_capture_spoil(pp);
    pp->sink->message(code, severity, pp_position(pp), std::string_view(text, length));
    return code;
}

PpReader::~PpReader() {
    if (pp_ == nullptr)
        return;
    if (std::uncaught_exceptions() > unwinding_at_open_) {
        // The run is ending with a fatal message: release, say nothing more.
        abandon();
        return;
    }
    // A destructor cannot pass on an exhausted heap; the record is released
    // all the same, only a "could not close" message is lost.
    try {
        close();
    } catch (const std::bad_alloc&) {
    }
}

void PpReader::abandon() {
    if (pp_ == nullptr)
        return;
    for (SourceFrame& f : pp_->frames)
        f.file.reset();
    pp_->state = 0;
    release_record(pp_);
    pp_ = nullptr;
}

int PpReader::open(Host& host, std::string& name, const PpOptions& options, PpSink& sink) {
    close();
    unwinding_at_open_ = std::uncaught_exceptions();
    const int status = pp_open(host, name, options, sink, &pp_);
    if (status == PP_OK)
        pp_apply_options(pp_, options);
    return status;
}

int PpReader::close() {
    Preprocessor* pp = pp_;
    pp_ = nullptr;
    return pp_close(pp);
}

}  // namespace zs
