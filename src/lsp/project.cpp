// A folder's program (see project.h).
#include "lsp/project.h"

#include <optional>

#include "base/text.h"
#include "options/response_file.h"
#include "platform/host.h"

namespace zs {

namespace {

// Entries a list search never takes as lists (as the OLL reader skips them).
constexpr std::uint8_t SKIPPED_ATTRIBUTES =
    ATTR_HIDDEN | ATTR_SYSTEM | ATTR_VOLUME | ATTR_DIRECTORY;

std::string extension_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    std::string extension(dot == std::string_view::npos ? "" : name.substr(dot + 1));
    txt_upper(extension);
    return extension;
}

// The long options a check can take: --ignore drops warnings as it does on
// the command line; every other one writes elsewhere or asks for no check.
bool kept_long_option(std::string_view word) {
    return word.substr(0, 9) == "--ignore=";
}

}  // namespace

Project lsp_find_project(Host& host) {
    Project project;
    if (host.file_exists(PROJECT_ARGS_FILE)) {
        const std::optional<std::vector<std::string>> words =
            cmd_read_response_file(host, PROJECT_ARGS_FILE);
        if (!words) {
            project.reason = std::string(PROJECT_ARGS_FILE) + " could not be read";
            project.tell = true;
            return project;
        }
        for (const std::string& word : *words) {
            if (word.substr(0, 2) == "--" && !kept_long_option(word))
                project.dropped.push_back(word);
            else
                project.args.push_back(word);
        }
        project.found = true;
        project.file = PROJECT_ARGS_FILE;
        return project;
    }
    std::vector<std::string> lists;
    bool bld = false;
    for (const char* pattern : {"*.OLL", "*.BLD"}) {
        for (const DirEntry& entry : host.find_files(pattern)) {
            if ((entry.attributes & SKIPPED_ATTRIBUTES) != 0)
                continue;
            lists.push_back(entry.name);
            bld = extension_of(entry.name) == "BLD";
        }
    }
    if (lists.size() != 1) {
        if (lists.empty()) {
            project.reason = "no zelscan.args and no OLL or BLD list";
        } else {
            project.reason = std::to_string(lists.size()) + " lists (";
            for (std::size_t i = 0; i < lists.size(); ++i)
                project.reason += (i == 0 ? "" : ", ") + lists[i];
            project.reason += ") and no zelscan.args to choose one";
            project.tell = true;
        }
        return project;
    }
    project.found = true;
    project.file = lists[0];
    project.args = {lists[0]};
    if (bld)
        project.args.push_back("-ibld");
    return project;
}

Project lsp_single_file_project(std::string_view name) {
    Project project;
    project.found = true;
    project.file = std::string(name);
    project.args = {std::string(name), "-idk"};
    if (extension_of(name) == "PPO")
        project.args.push_back("-fppo");
    return project;
}

bool lsp_is_source_name(std::string_view name) {
    const std::string extension = extension_of(name.substr(txt_name_start(name)));
    return extension == "ZEL" || extension == "PPO";
}

std::vector<std::string> lsp_uncalled_procedures(const XrefData& data) {
    std::vector<bool> called(data.procedures.size(), false);
    for (const XrefCall& c : data.calls)
        if (!c.extension && c.caller != c.callee)
            called[c.callee] = true;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < data.procedures.size(); ++i) {
        if (called[i])
            continue;
        std::string name = data.procedures[i].name;
        if (!name.empty() && name.back() == ':')
            name.pop_back();
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace zs
