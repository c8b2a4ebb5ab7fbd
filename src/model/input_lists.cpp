// The input list readers. Every input file goes through a fresh
// preprocessor; each line it delivers either names a source file (or, in
// an OLL list, a wildcard pattern or a "ZS:" flag line) and becomes an
// entry at the end of the source list. The default extension of an input
// name and the reader used follow the settings as they stand when that
// input is reached, so a flag line of the first list can change how the
// second is read.
//
// Where the fixed widths would cut a path (a path longer than 127, a
// directory longer than 99, a BLD name longer than 13) the text is held
// whole: cutting would turn a valid entry into a wrong or missing file. The
// name part of an OLL line is tested as the 13-character name it is.
#include "model/input_lists.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "base/message_codes.h"
#include "base/text.h"
#include "model/program.h"
#include "options/flag_parser.h"
#include "options/settings.h"
#include "platform/host.h"
#include "preproc/preprocessor.h"

namespace zs {

namespace {

// Work buffer of an input name and the longest input name with its default.
constexpr std::size_t INPUT_NAME_MAX = 199;
constexpr std::size_t INPUT_PATH_LIMIT = 127;
// Field widths of a BLD line: file, extension, alias.
constexpr std::size_t BLD_FILE_WIDTH = 76;
constexpr std::size_t BLD_EXTENSION_WIDTH = 3;
constexpr std::size_t BLD_ALIAS_WIDTH = 35;
// Entries a directory search never yields as files.
constexpr std::uint8_t SKIPPED_ATTRIBUTES =
    ATTR_HIDDEN | ATTR_SYSTEM | ATTR_VOLUME | ATTR_DIRECTORY;

// Splits at the last '\' (else the last ':') as `txt_split_path` does, but
// keeps both parts whole. `path` is upper case already.
void split_whole(const std::string& path, std::string& directory, std::string& name) {
    const std::size_t start = txt_name_start(path);
    directory = path.substr(0, start);
    name = path.substr(start);
}

bool holds_nul(const char* line) {
    return std::strchr(line, PP_NUL) != nullptr;
}

// One "%<width>s" conversion: skips white space, then takes at most `width`
// characters up to the next white space. A longer word leaves its rest for
// the next field, as the conversion does.
std::string scan_field(const char*& p, std::size_t width) {
    p = txt_skip_space(p);
    const char* start = p;
    while (*p != '\0' && !is_space(*p) && static_cast<std::size_t>(p - start) < width)
        ++p;
    return std::string(start, p);
}

void strip_trailing_space(std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && is_space(text[end - 1]))
        --end;
    text.resize(end);
}

bool is_flag_line(const char* p) {
    return (p[0] == 'Z' || p[0] == 'z') && (p[1] == 'S' || p[1] == 's') && p[2] == ':';
}

// Every normal file matching the pattern, in the order the search returns
// them; a name without a dot is no source file and is passed over.
void add_wildcard_matches(Program& program, std::uint16_t list_index, const std::string& pattern,
                          const std::string& directory) {
    for (const DirEntry& found : program.host.find_files(pattern)) {
        if ((found.attributes & SKIPPED_ATTRIBUTES) != 0)
            continue;
        const std::size_t dot = found.name.find('.');
        if (dot == std::string::npos)
            continue;
        inp_add_source(program, list_index, std::string_view(found.name).substr(dot + 1),
                       directory + found.name, "");
    }
}

}  // namespace

std::string inp_find_file(Host& host, const std::string& path, const std::string& name,
                          const std::vector<std::string>& folders) {
    if (host.file_exists(path))
        return path;
    for (const std::string& directory : folders) {
        std::string candidate = directory + "\\" + name;
        if (host.file_exists(candidate))
            return candidate;
    }
    return std::string();
}

const char* inp_source_extension(const Settings& settings) {
    return settings.source_kind == SOURCE_ZEL ? "ZEL" : "PPO";
}

const char* inp_input_extension(const Settings& settings) {
    if (settings.input_format == INPUT_BLD)
        return "BLD";
    if (settings.input_format == INPUT_MODULE)
        return inp_source_extension(settings);
    return "OLL";
}

// Inputs are counted afresh on each turn: a flag line of the first list
// may add the second input file, which is then read too. The name is
// copied first, as that flag line may grow `input_files`.
void inp_read_lists(Program& program) {
    Settings& settings = program.settings;
    for (std::size_t i = 0; i < settings.input_files.size() && i < 2; ++i) {
        const auto list_index = static_cast<std::uint16_t>(i);
        program.sources.headers[i].clear();
        txt_upper(settings.input_files[i]);
        std::string name = settings.input_files[i].substr(0, INPUT_NAME_MAX);

        const char* extension = inp_input_extension(settings);
        txt_default_extension(name, extension, INPUT_PATH_LIMIT);
        program.sources.input_names[i] = name;

        if (settings.input_format == INPUT_MODULE) {
            // Every module is an entry of input 0: it is the source itself.
            inp_add_source(program, 0, extension, name, "");
            continue;
        }

        PpReader reader;
        if (reader.open(program.host, name, program.pp_options(), program) != PP_OK)
            continue;
        if (settings.input_format == INPUT_BLD)
            inp_read_bld(program, reader.get(), list_index);
        else
            inp_read_oll(program, reader.get(), list_index);
    }
}

bool inp_is_local_output_name(std::string_view name) {
    return name.find_first_of("\\/:") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

// Lines keep their case until the flag lines are taken out, as flag names
// are case-sensitive. An entry's existence is not tested: only wildcard
// patterns touch the directory. A line holding a NUL byte names nothing
// that can be trusted (what follows the NUL would be lost): error 47.
void inp_read_oll(Program& program, Preprocessor* pp, std::uint16_t list_index) {
    char line[PP_LINE_SIZE];
    while (pp_read_source_line(pp, line, PP_KEEP_CASE) == PP_OK) {
        const char* p = txt_skip_space(line);
        if (*p == '\0')
            continue;
        if (holds_nul(p)) {
            program.diag.report(MSG_NUL_IN_LIST_LINE, pp_position(pp));
            continue;
        }
        if (is_flag_line(p)) {
            // Errors are reported and counted by the parser; a help flag
            // here does nothing.
            std::vector<std::string>& outputs = program.settings.output_bld_files;
            const std::size_t outputs_before = outputs.size();
            SettingsFlags flags(program.settings);
            cmd_parse_string(p + 3, "-", flags.switches.data(), flags.texts.data(), program.diag);
            for (std::size_t at = outputs_before; at < outputs.size();) {
                if (inp_is_local_output_name(outputs[at])) {
                    ++at;
                    continue;
                }
                cmd_report(program.diag, CMD_OUTPUT_NOT_HERE, outputs[at].c_str());
                outputs.erase(outputs.begin() + static_cast<std::ptrdiff_t>(at));
            }
            continue;
        }
        std::string entry(p);
        txt_upper(entry);
        strip_trailing_space(entry);

        std::string directory;
        std::string name;
        split_whole(entry, directory, name);
        // The name part is a DOS file name of at most 13 characters: what is
        // beyond it takes no part in the wildcard, dot and extension tests.
        const bool cut = name.size() > FILE_NAME_MAX;
        if (cut)
            name.resize(FILE_NAME_MAX);
        if (name.find_first_of("*?") != std::string::npos) {
            add_wildcard_matches(program, list_index, entry, directory);
            continue;
        }
        // A cut that ends right after the dot leaves no extension: such an
        // entry would be listed but never checked, so it is refused as one
        // without an extension.
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos || (cut && dot + 1 == name.size())) {
            program.diag.report(MSG_NO_EXTENSION, pp_position(pp), name.c_str());
            continue;
        }
        inp_add_source(program, list_index, std::string_view(name).substr(dot + 1), entry, "");
    }
}

// The first line is the list's header and never an entry. Each further
// line is "file extension [alias]" up to a '!' comment; an OB3 object
// stands for its source of the chosen kind. Source files must exist here
// or in a -d directory; other files are taken on trust. A NUL byte in the
// header, or in an entry before its comment, is error 47 (the header is
// kept up to the NUL; the entry is dropped).
void inp_read_bld(Program& program, Preprocessor* pp, std::uint16_t list_index) {
    char line[PP_LINE_SIZE];
    if (pp_read_source_line(pp, line, PP_UPPER_CASE) != PP_OK)
        return;
    std::string header(line);
    if (const std::size_t nul = header.find(PP_NUL); nul != std::string::npos) {
        program.diag.report(MSG_NUL_IN_LIST_LINE, pp_position(pp));
        header.resize(nul);
    }
    program.sources.headers[list_index] = header.substr(0, LIST_HEADER_MAX);

    while (pp_read_source_line(pp, line, PP_UPPER_CASE) == PP_OK) {
        std::string text(line);
        if (const std::size_t bang = text.find('!'); bang != std::string::npos)
            text.resize(bang);
        const char* p = txt_skip_space(text.c_str());
        if (*p == '\0')
            continue;
        if (holds_nul(p)) {
            program.diag.report(MSG_NUL_IN_LIST_LINE, pp_position(pp));
            continue;
        }

        std::string file = scan_field(p, BLD_FILE_WIDTH);
        std::string extension = scan_field(p, BLD_EXTENSION_WIDTH);
        std::string alias = scan_field(p, BLD_ALIAS_WIDTH).substr(0, SOURCE_ALIAS_MAX);

        std::string directory;
        std::string name;
        split_whole(file, directory, name);
        name += '.';
        name += extension;
        if (extension.empty()) {
            program.diag.report(MSG_NO_EXTENSION, pp_position(pp), name.c_str());
            continue;
        }

        const std::size_t dot = name.find('.');
        if (name.compare(dot, std::string::npos, ".OB3") == 0)
            name.replace(dot + 1, std::string::npos, inp_source_extension(program.settings));
        std::string path = directory + name;

        const std::string_view from_dot = std::string_view(name).substr(dot);
        if (from_dot == ".ZEL" || from_dot == ".PPO") {
            // Where the line puts it, else in a -d directory.
            path = inp_find_file(program.host, path, name, program.settings.source_paths);
            if (path.empty()) {
                program.diag.report(MSG_CANNOT_OPEN, pp_position(pp), name.c_str());
                continue;
            }
        }
        inp_add_source(program, list_index, std::string_view(name).substr(dot + 1), path, alias);
    }
}

SourceList::~SourceList() {
    SourceFile* entry = first;
    while (entry != nullptr) {
        SourceFile* next = entry->next;
        entry->~SourceFile();
        host_.release(entry);
        entry = next;
    }
}

SourceFile* SourceList::new_entry() {
    void* block = host_.allocate(sizeof(SourceFile));
    if (block == nullptr)
        return nullptr;
    return new (block) SourceFile();
}

// Appending stays O(1) through the last entry appended. Others put entries
// at the front or re-link the list, so it may no longer be the end: it is
// then walked forward from, as it is still in the list.
void SourceList::append(SourceFile* entry) {
    if (first == nullptr) {
        first = entry;
    } else {
        SourceFile* last = tail_ != nullptr ? tail_ : first;
        while (last->next != nullptr)
            last = last->next;
        last->next = entry;
    }
    tail_ = entry;
}

bool SourceList::holds_path(std::string_view path) {
    auto key = [](std::string_view p) {
        std::string upper(p);
        txt_upper(upper);
        return upper;
    };
    if (paths_head_ != first) {
        paths_.clear();
        paths_head_ = first;
        paths_last_ = nullptr;
    }
    const SourceFile* entry = paths_last_ != nullptr ? paths_last_->next : first;
    for (; entry != nullptr; entry = entry->next) {
        paths_.insert(key(entry->path));
        paths_last_ = entry;
    }
    return paths_.count(key(path)) != 0;
}

// The order count is fixed at creation: BIN files rank at BIN_THRESHOLD,
// everything else at the -T threshold in force now; the report phase
// replaces it for files that declare procedures.
SourceFile* inp_add_source(Program& program, std::uint16_t list_index, std::string_view extension,
                           std::string_view path, std::string_view alias) {
    // The path is copied before the entry is taken: a copy that fails must
    // not leave an entry that is in no list.
    std::string owned_path(path);
    SourceFile* entry = program.sources.new_entry();
    if (entry == nullptr) {
        program.diag.report(MSG_NO_MEMORY, Position{});  // fatal: does not return
        return nullptr;
    }
    entry->path = std::move(owned_path);
    txt_copy(entry->alias, SOURCE_ALIAS_MAX + 1, alias);
    txt_copy(entry->extension, sizeof entry->extension, extension);
    entry->list_index = list_index;
    entry->order_count = std::string_view(entry->extension) == "BIN"
                             ? BIN_THRESHOLD
                             : static_cast<std::uint16_t>(program.settings.odb_threshold);
    program.sources.append(entry);
    return entry;
}

bool inp_is_source(const SourceFile* entry) {
    std::string extension(entry->extension);
    txt_upper(extension);
    return extension == "ZEL" || extension == "PPO";
}

}  // namespace zs
