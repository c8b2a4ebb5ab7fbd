// The cross-reference data and the call graph (see xref.h).
#include "reports/xref.h"

#include <algorithm>
#include <bit>
#include <nlohmann/json.hpp>
#include <queue>
#include <set>

#include "base/version.h"
#include "checks/unused.h"
#include "model/model.h"
#include "options/settings.h"
#include "reports/finding_formats.h"

namespace zs {

namespace {

using Json = nlohmann::ordered_json;

Json variable_json(const XrefVariable& v) {
    Json j = {{"name", v.name},
              {"type", xref_type_name(v.type & ~TYPE_ARRAY)},
              {"array", (v.type & TYPE_ARRAY) != 0},
              {"discarded", v.discarded}};
    j["file"] = v.file;
    j["line"] = v.line;
    return j;
}

Json variables_json(const std::vector<XrefVariable>& list) {
    Json j = Json::array();
    for (const XrefVariable& v : list)
        j.push_back(variable_json(v));
    return j;
}

// The strongly connected component of each procedure over the procedure
// calls (Tarjan's algorithm with an explicit stack, so no chain of calls
// can overflow the process stack). Components are numbered as they are
// completed, so a call between two components always goes from a higher
// number to a lower one.
std::vector<std::size_t> components(const std::vector<std::vector<std::size_t>>& callees) {
    const std::size_t n = callees.size();
    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::vector<std::size_t> index(n, NONE), low(n, 0), component(n, NONE);
    std::vector<bool> on_stack(n, false);
    std::vector<std::size_t> stack;
    std::vector<std::pair<std::size_t, std::size_t>> work;  // node, next callee
    std::size_t counter = 0, components = 0;
    for (std::size_t root = 0; root < n; ++root) {
        if (index[root] != NONE)
            continue;
        work.push_back({root, 0});
        while (!work.empty()) {
            auto& [v, next] = work.back();
            if (next == 0 && index[v] == NONE) {
                index[v] = low[v] = counter++;
                stack.push_back(v);
                on_stack[v] = true;
            }
            if (next < callees[v].size()) {
                const std::size_t w = callees[v][next++];
                if (index[w] == NONE)
                    work.push_back({w, 0});
                else if (on_stack[w])
                    low[v] = std::min(low[v], index[w]);
                continue;
            }
            if (low[v] == index[v]) {
                std::size_t w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    on_stack[w] = false;
                    component[w] = components;
                } while (w != v);
                ++components;
            }
            const std::size_t done = v;
            work.pop_back();
            if (!work.empty())
                low[work.back().first] = std::min(low[work.back().first], low[done]);
        }
    }
    return component;
}

std::vector<std::vector<std::size_t>> procedure_callees(const XrefData& data) {
    std::vector<std::vector<std::size_t>> callees(data.procedures.size());
    for (const XrefCall& c : data.calls)
        if (!c.extension)
            callees[c.caller].push_back(c.callee);
    return callees;
}

// A DOT ID or label: quoted, with '"' and '\' escaped and a line break
// written as DOT's "\n".
std::string dot_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string location(const std::string& file, std::int32_t line) {
    return file + ":" + std::to_string(line);
}

}  // namespace

const char* xref_type_name(std::uint16_t type) {
    switch (type) {
        case TYPE_FLOAT:
            return "float";
        case TYPE_INTEGER:
            return "integer";
        case TYPE_LONG:
            return "long";
        case TYPE_STRING:
            return "string";
        case TYPE_NONE:
            return "none";
        case TYPE_ANY:
            return "any";
        case TYPE_REST:
            return "rest";
        default:
            return "unknown";
    }
}

// A program names its files over and over (every call, every use): each
// host path is made a display path once.
const std::string& XrefCollector::display(std::string_view host_path) {
    if (!last_host_.empty() && host_path == last_host_)
        return *last_display_;
    auto it = displays_.find(std::string(host_path));
    if (it == displays_.end())
        it = displays_.emplace(std::string(host_path), fmt_display_path(host_path, folder_)).first;
    last_host_ = it->first;
    last_display_ = &it->second;
    return it->second;
}

std::string XrefCollector::file_of(const Position& at) {
    return at.host_path.empty() ? std::string(at.file_name) : display(at.host_path);
}

std::string XrefCollector::name_file(const InternedName* file) {
    if (file == nullptr)
        return {};
    if (file->host_path != nullptr && file->host_path[0] != '\0')
        return display(file->host_path);
    return file->text;
}

void XrefCollector::take_variables(const Variable* first, std::vector<XrefVariable>& out) {
    for (const Variable* v = first; v != nullptr; v = v->next) {
        XrefVariable x;
        x.name = v->name;
        x.type = static_cast<std::uint16_t>(v->type & ~TYPE_USED);
        x.file = name_file(v->file);
        x.line = v->line;
        out.push_back(std::move(x));
    }
}

void XrefCollector::take_declarations(const Model& model, const Settings& settings) {
    std::vector<const Procedure*> procedures;
    for (const Procedure* p = model.procedure_list; p != nullptr; p = p->next)
        procedures.push_back(p);
    std::reverse(procedures.begin(), procedures.end());
    for (const Procedure* p : procedures) {
        XrefProcedure x;
        x.name = p->name;
        x.file = name_file(p->file);
        x.line = p->line;
        x.start = chk_is_start_procedure(settings, p);
        take_variables(p->parameters, x.parameters);
        take_variables(p->locals, x.locals);
        take_variables(p->globals, x.globals);
        procedure_index_[p] = data_.procedures.size();
        data_.procedures.push_back(std::move(x));
    }
    std::vector<const LanguageExtension*> extensions;
    for (const LanguageExtension* e = model.extension_list; e != nullptr; e = e->next)
        extensions.push_back(e);
    std::reverse(extensions.begin(), extensions.end());
    for (const LanguageExtension* e : extensions) {
        XrefExtension x;
        x.name = e->name;
        x.result_type = e->result_type;
        for (int i = 0; i < LEX_MAX_ARGS && e->argument_types[i] != 0; ++i)
            x.argument_types.push_back(e->argument_types[i]);
        extension_index_[e] = data_.extensions.size();
        data_.extensions.push_back(std::move(x));
    }
}

void XrefCollector::procedure_call(const Procedure* caller, const Procedure* callee,
                                   const Position& at) {
    auto from = procedure_index_.find(caller);
    auto to = procedure_index_.find(callee);
    if (from != procedure_index_.end() && to != procedure_index_.end())
        data_.calls.push_back({from->second, to->second, false, file_of(at), at.line});
}

void XrefCollector::extension_call(const Procedure* caller, const LanguageExtension* extension,
                                   const Position& at) {
    auto from = procedure_index_.find(caller);
    auto to = extension_index_.find(extension);
    if (from != procedure_index_.end() && to != extension_index_.end())
        data_.calls.push_back({from->second, to->second, true, file_of(at), at.line});
}

void XrefCollector::global_use(const Procedure* user, const Variable* global, const Position& at) {
    auto from = procedure_index_.find(user);
    if (from != procedure_index_.end())
        data_.global_uses.push_back({from->second, global->name, file_of(at), at.line, {}});
}

// Rule: a declaration reaches a use when the declaring procedure is the
// user or calls it, directly or through others, whatever the starting
// procedures. Name by name, 64 declaring procedures at a time each get a bit,
// and the bits are carried along the calls between components (callers'
// components before callees', by a max-heap of component numbers) to what
// they reach, and only there; members of a component reach each other.
// A use then reads the bits of its procedure's component. So a name costs
// what its declarers reach, not its declarers times its uses.
std::vector<std::vector<std::size_t>> xref_reaching(const XrefData& data) {
    std::vector<std::vector<std::size_t>> reaching(data.global_uses.size());
    const std::vector<std::vector<std::size_t>> callees = procedure_callees(data);
    const std::vector<std::size_t> component = components(callees);
    std::size_t component_count = 0;
    for (std::size_t c : component)
        component_count = std::max(component_count, c + 1);
    std::vector<std::vector<std::size_t>> below(component_count);  // called components
    for (std::size_t p = 0; p < callees.size(); ++p)
        for (std::size_t c : callees[p])
            if (component[p] != component[c])
                below[component[p]].push_back(component[c]);
    for (std::vector<std::size_t>& list : below) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }

    // Per name: its uses, and its declaring procedures in declaration order.
    // (Keyed by views of the uses' names, which stay where they are.)
    std::unordered_map<std::string_view,
                       std::pair<std::vector<std::size_t>, std::vector<std::size_t>>>
        names;
    for (std::size_t u = 0; u < data.global_uses.size(); ++u)
        names[data.global_uses[u].name].first.push_back(u);
    for (std::size_t d = 0; d < data.procedures.size(); ++d)
        for (const XrefVariable& g : data.procedures[d].globals) {
            auto it = names.find(g.name);
            if (it != names.end() && (it->second.second.empty() || it->second.second.back() != d))
                it->second.second.push_back(d);
        }

    std::vector<std::uint64_t> bits(component_count, 0);
    std::vector<bool> queued(component_count, false);
    std::vector<std::size_t> touched;
    std::priority_queue<std::size_t> heap;
    for (auto& [name, entry] : names) {
        const std::vector<std::size_t>& uses = entry.first;
        const std::vector<std::size_t>& declarers = entry.second;
        for (std::size_t first = 0; first < declarers.size(); first += 64) {
            const std::size_t last = std::min(first + 64, declarers.size());
            for (std::size_t i = first; i < last; ++i) {
                const std::size_t c = component[declarers[i]];
                bits[c] |= std::uint64_t{1} << (i - first);
                if (!queued[c]) {
                    queued[c] = true;
                    touched.push_back(c);
                    heap.push(c);
                }
            }
            while (!heap.empty()) {
                const std::size_t c = heap.top();
                heap.pop();
                for (std::size_t next : below[c]) {
                    bits[next] |= bits[c];
                    if (!queued[next]) {
                        queued[next] = true;
                        touched.push_back(next);
                        heap.push(next);
                    }
                }
            }
            for (std::size_t u : uses) {
                const XrefGlobalUse& use = data.global_uses[u];
                for (std::uint64_t b = bits[component[use.procedure]]; b != 0; b &= b - 1)
                    reaching[u].push_back(declarers[first + std::countr_zero(b)]);
            }
            for (std::size_t c : touched) {
                bits[c] = 0;
                queued[c] = false;
            }
            touched.clear();
        }
    }
    return reaching;
}

void XrefCollector::take_walk(const Model& model) {
    walked_ = true;
    for (const Procedure* p = model.procedure_list; p != nullptr; p = p->next) {
        auto it = procedure_index_.find(p);
        if (it == procedure_index_.end())
            continue;
        XrefProcedure& x = data_.procedures[it->second];
        x.reached = p->reached != 0;
        x.call_count = p->call_count;
        std::size_t n = 0;
        for (const Variable* g = p->globals; g != nullptr && n < x.globals.size(); g = g->next)
            x.globals[n++].discarded = g->type == TYPE_DISCARDED;
    }
    if (!work_out_reach_)
        return;
    std::vector<std::vector<std::size_t>> reaching = xref_reaching(data_);
    for (std::size_t u = 0; u < reaching.size(); ++u)
        data_.global_uses[u].declared_by = std::move(reaching[u]);
}

// Written element by element, one compact element a line, so that a large
// program's data is never held twice and the file reads line by line.
std::string xref_json(const XrefData& data) {
    std::string out = "{\n\"tool\": ";
    auto element = [&out](const Json& j, bool first) {
        out += first ? "\n" : ",\n";
        out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    out += Json{{"name", "zelscan"}, {"version", ZS_VERSION}}.dump();
    out += ",\n\"procedures\": [";
    for (std::size_t i = 0; i < data.procedures.size(); ++i) {
        const XrefProcedure& p = data.procedures[i];
        element({{"name", p.name},
                 {"file", p.file},
                 {"line", p.line},
                 {"start", p.start},
                 {"reached", p.reached},
                 {"call_count", p.call_count},
                 {"parameters", variables_json(p.parameters)},
                 {"locals", variables_json(p.locals)},
                 {"globals", variables_json(p.globals)}},
                i == 0);
    }
    out += "\n],\n\"extensions\": [";
    for (std::size_t i = 0; i < data.extensions.size(); ++i) {
        const XrefExtension& e = data.extensions[i];
        Json arguments = Json::array();
        for (std::uint16_t a : e.argument_types)
            arguments.push_back(
                {{"type", xref_type_name(a & ~TYPE_ARRAY)}, {"array", (a & TYPE_ARRAY) != 0}});
        element(
            {{"name", e.name}, {"result", xref_type_name(e.result_type)}, {"arguments", arguments}},
            i == 0);
    }
    out += "\n],\n\"calls\": [";
    for (std::size_t i = 0; i < data.calls.size(); ++i) {
        const XrefCall& c = data.calls[i];
        element({{"caller", data.procedures[c.caller].name},
                 {"callee",
                  c.extension ? data.extensions[c.callee].name : data.procedures[c.callee].name},
                 {"extension", c.extension},
                 {"file", c.file},
                 {"line", c.line}},
                i == 0);
    }
    out += "\n],\n\"global_uses\": [";
    for (std::size_t i = 0; i < data.global_uses.size(); ++i) {
        const XrefGlobalUse& u = data.global_uses[i];
        Json declared_by = Json::array();
        for (std::size_t d : u.declared_by)
            declared_by.push_back(data.procedures[d].name);
        element({{"procedure", data.procedures[u.procedure].name},
                 {"name", u.name},
                 {"file", u.file},
                 {"line", u.line},
                 {"declared_by", declared_by}},
                i == 0);
    }
    return out + "\n]\n}\n";
}

// Rule: one edge per caller and callee, at its first call; an edge is
// recursive when both ends lie in one component of the procedure calls
// (a call of the caller itself included).
std::string xref_dot(const XrefData& data) {
    const std::vector<std::size_t> component = components(procedure_callees(data));
    std::string out =
        "digraph \"zelscan\" {\n"
        "  // Double border: starting procedure; grey and dashed: never reached;\n"
        "  // ellipse: language extension; red dashed edge: recursive call.\n"
        "  node [shape=box, fontname=\"Helvetica\", fontsize=10];\n"
        "  edge [fontname=\"Helvetica\", fontsize=8];\n";
    for (const XrefProcedure& p : data.procedures) {
        out += "  " + dot_quoted(p.name) + " [label=" + dot_quoted(p.name + "\n" + p.file);
        if (p.start)
            out += ", peripheries=2";
        if (!p.reached)
            out += ", style=dashed, color=gray50, fontcolor=gray50";
        out += "];\n";
    }
    std::vector<bool> extension_called(data.extensions.size(), false);
    for (const XrefCall& c : data.calls)
        if (c.extension)
            extension_called[c.callee] = true;
    for (std::size_t i = 0; i < data.extensions.size(); ++i)
        if (extension_called[i])
            out += "  " + dot_quoted(data.extensions[i].name) +
                   " [shape=ellipse, style=filled, fillcolor=lightyellow];\n";
    std::set<std::pair<std::size_t, std::size_t>> drawn;  // caller, callee (+n for extensions)
    const std::size_t n = data.procedures.size();
    for (const XrefCall& c : data.calls) {
        if (!drawn.insert({c.caller, c.extension ? n + c.callee : c.callee}).second)
            continue;
        const std::string& callee =
            c.extension ? data.extensions[c.callee].name : data.procedures[c.callee].name;
        out += "  " + dot_quoted(data.procedures[c.caller].name) + " -> " + dot_quoted(callee) +
               " [label=" + dot_quoted(location(c.file, c.line));
        if (!c.extension && component[c.caller] == component[c.callee])
            out += ", color=red, style=dashed";
        out += "];\n";
    }
    return out + "}\n";
}

}  // namespace zs
