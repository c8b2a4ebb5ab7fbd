// JSON forms of the server's answers (see protocol.h).
#include "lsp/protocol.h"

#include "base/message_code.h"
#include "base/message_codes.h"
#include "base/message_entry.h"
#include "lsp/uri.h"
#include "reports/finding_formats.h"

namespace zs {

namespace {

// The protocol's severities.
constexpr int SEVERITY_ERROR_LSP = 1;
constexpr int SEVERITY_WARNING_LSP = 2;

}  // namespace

bool lsp_is_unnecessary(int code) {
    return code == MSG_LOCAL_UNUSED || code == MSG_NEVER_CALLED || code == MSG_PARAMETER_UNUSED ||
           code == MSG_GLOBAL_UNUSED || code == MSG_NEVER_REACHED;
}

std::string Renderer::uri(const std::string& path) const {
    auto it = uris_.find(path);
    return it != uris_.end() ? it->second : fmt_uri_of_path(path);
}

Json Renderer::range(const Span& span) const {
    const std::string_view line = span.file->line(span.line);
    return {
        {"start", {{"line", span.line}, {"character", lsp_column_of(line, span.begin, encoding_)}}},
        {"end", {{"line", span.line}, {"character", lsp_column_of(line, span.end, encoding_)}}}};
}

Json Renderer::lines(const CheckedFile& file, std::int32_t first, std::int32_t last) const {
    const std::string_view end_line = file.line(last);
    return {{"start", {{"line", first}, {"character", 0}}},
            {"end",
             {{"line", last}, {"character", lsp_column_of(end_line, end_line.size(), encoding_)}}}};
}

Json Renderer::location(const Span& span) const {
    return {{"uri", uri(span.file->path())}, {"range", range(span)}};
}

Json Renderer::locations(const std::vector<Span>& spans) const {
    Json list = Json::array();
    for (const Span& s : spans)
        if (s.file != nullptr)
            list.push_back(location(s));
    return list;
}

// Rule: a finding stands on its whole line; a line the check did not read
// (a file it could not open keeps no text) ends where the next begins.
std::map<std::string, Json> Renderer::diagnostics(const CheckedProgram& program,
                                                  std::vector<const Finding*>& unplaced) const {
    std::map<std::string, Json> by_file;
    for (const Finding& f : program.findings) {
        std::string path;
        std::int32_t line = 0;
        const CheckedFile* file = nullptr;
        if (fmt_positioned(f) && !f.host_path.empty()) {
            const std::string display = fmt_display_path(f.host_path, program.folder());
            file = program.file_named(display);
            path = program.path_of(display);
            line = file != nullptr ? file->editor_line(f.line) : f.line - 1;
        } else if (!program.unpositioned_file.empty()) {
            path = program.unpositioned_file;
            file = program.file_at(path);
        } else {
            unplaced.push_back(&f);
            continue;
        }
        Json range = file != nullptr ? lines(*file, line, line)
                                     : Json{{"start", {{"line", line}, {"character", 0}}},
                                            {"end", {{"line", line + 1}, {"character", 0}}}};
        Json d = {{"range", std::move(range)},
                  {"severity",
                   f.severity == SEVERITY_WARNING ? SEVERITY_WARNING_LSP : SEVERITY_ERROR_LSP},
                  {"code", msg_code_text(f.code)},
                  {"source", "zelscan"},
                  {"message", fmt_utf8(f.text)}};
        if (lsp_is_unnecessary(f.code))
            d["tags"] = Json::array({TAG_UNNECESSARY});
        Json& list = by_file[path];
        if (list.is_null())
            list = Json::array();
        list.push_back(std::move(d));
    }
    return by_file;
}

Json Renderer::document_symbol(const Symbol& symbol) const {
    Json children = Json::array();
    for (const Symbol& child : symbol.children)
        children.push_back(document_symbol(child));
    Json s = {{"name", symbol.name},
              {"kind", symbol.kind},
              {"range", lines(*symbol.file, symbol.first_line, symbol.last_line)},
              {"selectionRange", symbol.selection.file != nullptr
                                     ? range(symbol.selection)
                                     : lines(*symbol.file, symbol.first_line, symbol.first_line)},
              {"children", std::move(children)}};
    if (!symbol.detail.empty())
        s["detail"] = symbol.detail;
    return s;
}

Json Renderer::symbol_information(const Symbol& symbol) const {
    return {{"name", symbol.name},
            {"kind", symbol.kind},
            {"location", location(symbol.selection)},
            {"containerName", symbol.container}};
}

Json Renderer::call_item(const Symbol& symbol, const Json& data) const {
    Json item = {{"name", symbol.name},
                 {"kind", symbol.kind},
                 {"uri", uri(symbol.file->path())},
                 {"range", lines(*symbol.file, symbol.first_line, symbol.last_line)},
                 {"selectionRange", range(symbol.selection)},
                 {"detail", symbol.container},
                 {"data", data}};
    return item;
}

}  // namespace zs
