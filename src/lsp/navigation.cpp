// Navigation over a checked program (see navigation.h).
#include "lsp/navigation.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/text.h"
#include "lsp/zel_line.h"
#include "model/model.h"
#include "platform/dos_path.h"

namespace zs {

namespace {

bool first_word_is(std::string_view line, std::string_view word) {
    const std::vector<ZelWord> words = lsp_zel_words(line);
    return !words.empty() && words[0].text == word;
}

const char* type_word(std::uint16_t type) {
    return xref_type_name(static_cast<std::uint16_t>(type & ~TYPE_ARRAY));
}

std::string type_text(std::uint16_t type) {
    std::string text = type_word(type);
    if ((type & TYPE_ARRAY) != 0)
        text += " array";
    return text;
}

// The type a procedure's name gives its result.
const char* result_word(std::string_view name) {
    const char suffix = name.size() >= 2 ? name[name.size() - 2] : ' ';
    return suffix == '%' ? "integer" : suffix == '&' ? "long" : suffix == '$' ? "string" : "float";
}

std::string parameter_list(const XrefProcedure& p) {
    if (p.parameters.empty())
        return {};
    std::string list = "(";
    for (std::size_t i = 0; i < p.parameters.size(); ++i)
        list += (i == 0 ? "" : ",") + p.parameters[i].name;
    return list + ")";
}

void add_unique(std::vector<Span>& spans, const Span& span) {
    if (std::find(spans.begin(), spans.end(), span) == spans.end())
        spans.push_back(span);
}

std::string times(std::uint32_t n) {
    return n == 1 ? "once" : std::to_string(n) + " times";
}

}  // namespace

// Rule: a procedure runs from its header to the line before the next
// header of its file, or to its ENDP when it is a PROC block.
Navigator::Navigator(const CheckedProgram& program) : p_(program) {
    const XrefData& x = p_.xref;
    places_.resize(x.procedures.size());
    std::map<const CheckedFile*, std::vector<std::size_t>> by_file;
    for (std::size_t i = 0; i < x.procedures.size(); ++i) {
        const XrefProcedure& proc = x.procedures[i];
        procedures_.emplace(proc.name, i);
        Place& place = places_[i];
        place.file = p_.file_named(proc.file);
        if (place.file == nullptr)
            continue;
        place.header = place.file->editor_line(proc.line);
        by_file[place.file].push_back(i);
    }
    for (std::size_t i = 0; i < x.extensions.size(); ++i)
        extensions_.emplace(x.extensions[i].name, i);
    for (auto& [file, list] : by_file) {
        std::sort(list.begin(), list.end(), [&](std::size_t a, std::size_t b) {
            return places_[a].header < places_[b].header;
        });
        for (std::size_t k = 0; k < list.size(); ++k) {
            Place& place = places_[list[k]];
            place.last =
                k + 1 < list.size() ? places_[list[k + 1]].header - 1 : file->line_count() - 1;
            place.last = std::max(place.last, place.header);
            if (!first_word_is(file->line(place.header), "PROC"))
                continue;
            for (std::int32_t line = place.header + 1; line <= place.last; ++line) {
                if (first_word_is(file->line(line), "ENDP")) {
                    place.last = line;
                    break;
                }
            }
        }
    }
}

std::optional<std::size_t> Navigator::procedure_named(std::string_view name) const {
    auto it = procedures_.find(std::string(name));
    if (it == procedures_.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::size_t> Navigator::owner_at(const CheckedFile& file, std::int32_t line) const {
    std::optional<std::size_t> owner;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const Place& place = places_[i];
        if (place.file == &file && place.header <= line && line <= place.last &&
            (!owner || places_[*owner].header < place.header))
            owner = i;
    }
    return owner;
}

std::vector<Span> Navigator::words_in(const CheckedFile* file, std::int32_t line,
                                      const std::string& name, bool procedure) const {
    std::vector<Span> spans;
    if (file == nullptr)
        return spans;
    const ZelWordKind kind = procedure ? ZelWordKind::ProcedureName : ZelWordKind::Name;
    for (const ZelWord& w : lsp_zel_words(file->line(line)))
        if (w.kind == kind && w.text == name)
            spans.push_back({file, line, w.begin, w.end});
    return spans;
}

// The name where the data puts it; the whole line where the line does not
// show it (a name a macro makes).
Span Navigator::word_span(const std::string& display, std::int32_t checker_line,
                          const std::string& name, bool procedure) const {
    const CheckedFile* file = p_.file_named(display);
    if (file == nullptr)
        return {};
    const std::int32_t line = file->editor_line(checker_line);
    const std::vector<Span> spans = words_in(file, line, name, procedure);
    if (!spans.empty())
        return spans.front();
    return {file, line, 0, file->line(line).size()};
}

// Worked out once, when first asked: a check that no one navigates pays
// nothing for it.
const std::vector<std::size_t>& Navigator::reaching(std::size_t use) const {
    if (!reaching_)
        reaching_ = xref_reaching(p_.xref);
    return (*reaching_)[use];
}

std::vector<std::size_t> Navigator::global_declarers(std::size_t user,
                                                     const std::string& name) const {
    const std::vector<XrefGlobalUse>& uses = p_.xref.global_uses;
    for (std::size_t u = 0; u < uses.size(); ++u)
        if (uses[u].procedure == user && uses[u].name == name)
            return reaching(u);
    return {};
}

Target Navigator::target_at(const CheckedFile& file, std::int32_t line, std::size_t byte) const {
    Target target;
    const std::vector<ZelWord> words = lsp_zel_words(file.line(line));
    const ZelWord* word = lsp_zel_word_at(words, byte);
    if (word == nullptr || word->kind == ZelWordKind::Label)
        return target;
    const XrefData& x = p_.xref;
    if (word->kind != ZelWordKind::Name) {
        std::string name = word->kind == ZelWordKind::String ? plat_upper(word->text) : word->text;
        if (name.empty() || name.back() != ':')
            name += ':';
        if (const auto procedure = procedure_named(name)) {
            target.kind = Target::Kind::Procedure;
            target.index = *procedure;
        } else if (auto it = extensions_.find(name);
                   it != extensions_.end() && word->kind == ZelWordKind::ProcedureName) {
            target.kind = Target::Kind::Extension;
            target.index = it->second;
        } else {
            return target;
        }
        target.name = name;
        return target;
    }
    target.name = word->text;
    // A declaration of the name on this very line.
    for (std::size_t i = 0; i < x.procedures.size(); ++i) {
        const XrefProcedure& p = x.procedures[i];
        auto declared_here = [&](const XrefVariable& v) {
            const CheckedFile* f = p_.file_named(v.file);
            return v.name == word->text && f == &file && f->editor_line(v.line) == line;
        };
        for (std::size_t k = 0; k < p.parameters.size(); ++k)
            if (declared_here(p.parameters[k]))
                return {Target::Kind::Parameter, i, k, word->text, {}};
        for (std::size_t k = 0; k < p.locals.size(); ++k)
            if (declared_here(p.locals[k]))
                return {Target::Kind::Local, i, k, word->text, {}};
        for (const XrefVariable& g : p.globals)
            if (declared_here(g))
                return {Target::Kind::Global, i, 0, word->text, {i}};
    }
    if (const auto owner = owner_at(file, line)) {
        const XrefProcedure& p = x.procedures[*owner];
        for (std::size_t k = 0; k < p.parameters.size(); ++k)
            if (p.parameters[k].name == word->text)
                return {Target::Kind::Parameter, *owner, k, word->text, {}};
        for (std::size_t k = 0; k < p.locals.size(); ++k)
            if (p.locals[k].name == word->text)
                return {Target::Kind::Local, *owner, k, word->text, {}};
        std::vector<std::size_t> declarers = global_declarers(*owner, word->text);
        if (!declarers.empty())
            return {Target::Kind::Global, *owner, 0, word->text, std::move(declarers)};
    }
    for (std::size_t i = 0; i < x.procedures.size(); ++i)
        for (const XrefVariable& g : x.procedures[i].globals)
            if (g.name == word->text && (target.declarers.empty() || target.declarers.back() != i))
                target.declarers.push_back(i);
    if (!target.declarers.empty())
        target.kind = Target::Kind::Global;
    return target;
}

std::vector<Span> Navigator::global_declarations(const Target& target) const {
    std::vector<Span> spans;
    for (std::size_t d : target.declarers)
        for (const XrefVariable& g : p_.xref.procedures[d].globals)
            if (g.name == target.name) {
                const Span span = word_span(g.file, g.line, g.name, false);
                if (span.file != nullptr)
                    add_unique(spans, span);
            }
    return spans;
}

static const XrefVariable* variable_of(const XrefData& x, const Target& target) {
    const XrefProcedure& p = x.procedures[target.index];
    return target.kind == Target::Kind::Parameter ? &p.parameters[target.variable]
                                                  : &p.locals[target.variable];
}

std::vector<Span> Navigator::definition(const Target& target) const {
    const XrefData& x = p_.xref;
    std::vector<Span> spans;
    switch (target.kind) {
        case Target::Kind::Procedure: {
            const XrefProcedure& p = x.procedures[target.index];
            spans.push_back(word_span(p.file, p.line, p.name, true));
            break;
        }
        case Target::Kind::Parameter:
        case Target::Kind::Local: {
            const XrefVariable* v = variable_of(x, target);
            spans.push_back(word_span(v->file, v->line, v->name, false));
            break;
        }
        case Target::Kind::Global:
            return global_declarations(target);
        case Target::Kind::Extension:
        case Target::Kind::None:
            break;
    }
    spans.erase(
        std::remove_if(spans.begin(), spans.end(), [](const Span& s) { return s.file == nullptr; }),
        spans.end());
    return spans;
}

std::vector<Span> Navigator::references(const Target& target, bool declaration) const {
    const XrefData& x = p_.xref;
    std::vector<Span> spans;
    std::set<std::pair<const CheckedFile*, std::int32_t>> lines;
    auto words_on = [&](const std::string& display, std::int32_t checker_line, bool procedure) {
        const CheckedFile* file = p_.file_named(display);
        if (file == nullptr)
            return;
        const std::int32_t line = file->editor_line(checker_line);
        if (!lines.insert({file, line}).second)
            return;
        for (const Span& s : words_in(file, line, target.name, procedure))
            spans.push_back(s);
    };
    switch (target.kind) {
        case Target::Kind::Procedure:
        case Target::Kind::Extension: {
            const bool extension = target.kind == Target::Kind::Extension;
            if (declaration && !extension)
                spans = definition(target);
            for (const XrefCall& c : x.calls)
                if (c.extension == extension && c.callee == target.index)
                    words_on(c.file, c.line, true);
            break;
        }
        case Target::Kind::Parameter:
        case Target::Kind::Local: {
            const Place& place = places_[target.index];
            const std::vector<Span> declared = definition(target);
            if (declaration)
                for (const Span& s : declared)
                    if (s.file != place.file)
                        spans.push_back(s);
            for (std::int32_t line = place.header; place.file != nullptr && line <= place.last;
                 ++line)
                for (const Span& s : words_in(place.file, line, target.name, false))
                    if (declaration ||
                        std::find(declared.begin(), declared.end(), s) == declared.end())
                        spans.push_back(s);
            break;
        }
        case Target::Kind::Global: {
            if (declaration)
                spans = global_declarations(target);
            for (std::size_t u = 0; u < x.global_uses.size(); ++u) {
                const XrefGlobalUse& use = x.global_uses[u];
                if (use.name != target.name)
                    continue;
                const std::vector<std::size_t>& by = reaching(u);
                const bool reached = std::any_of(by.begin(), by.end(), [&](std::size_t d) {
                    return std::find(target.declarers.begin(), target.declarers.end(), d) !=
                           target.declarers.end();
                });
                if (reached || target.declarers.empty())
                    words_on(use.file, use.line, false);
            }
            break;
        }
        case Target::Kind::None:
            break;
    }
    return spans;
}

// Markdown puts the declaration in a ZEL code block and names in code
// spans; plain text gives the same lines.
std::string Navigator::hover(const Target& target, bool markdown) const {
    const XrefData& x = p_.xref;
    auto code = [&](const std::string& text) { return markdown ? "`" + text + "`" : text; };
    auto block = [&](const std::string& text) {
        return markdown ? "```zel\n" + text + "\n```\n" : text + "\n";
    };
    auto where = [&](const std::string& display, std::int32_t checker_line) {
        const CheckedFile* file = p_.file_named(display);
        const std::int32_t line =
            file != nullptr ? file->editor_line(checker_line) + 1 : checker_line;
        return code(display) + " line " + std::to_string(line);
    };
    switch (target.kind) {
        case Target::Kind::Procedure: {
            const XrefProcedure& p = x.procedures[target.index];
            std::string text = block(p.name + parameter_list(p));
            text += "\nProcedure, result " + std::string(result_word(p.name));
            for (std::size_t i = 0; i < p.parameters.size(); ++i)
                text += (i == 0 ? "; parameters " : ", ") + code(p.parameters[i].name) + " " +
                        type_text(p.parameters[i].type);
            text += ".\n\nDeclared in " + where(p.file, p.line) + "; " +
                    (p.call_count == 0 ? std::string("never called")
                                       : "called " + times(p.call_count)) +
                    ".";
            if (p.start)
                text += " A starting procedure.";
            else if (p_.walked && !p.reached)
                text += " Never reached from a starting procedure.";
            return text + "\n";
        }
        case Target::Kind::Extension: {
            const XrefExtension& e = x.extensions[target.index];
            std::string text = block(e.name);
            text += "\nLanguage extension, result " + std::string(xref_type_name(e.result_type));
            for (std::size_t i = 0; i < e.argument_types.size(); ++i)
                text += (i == 0 ? "; arguments " : ", ") + type_text(e.argument_types[i]);
            return text + ".\n";
        }
        case Target::Kind::Parameter:
        case Target::Kind::Local: {
            const XrefVariable* v = variable_of(x, target);
            const char* what = target.kind == Target::Kind::Parameter ? "Parameter" : "Local";
            return block(v->name) + "\n" + what + " of " + code(x.procedures[target.index].name) +
                   ", " + type_text(v->type) + ", declared in " + where(v->file, v->line) + ".\n";
        }
        case Target::Kind::Global: {
            std::string text = block(target.name);
            bool first = true;
            for (std::size_t d : target.declarers)
                for (const XrefVariable& g : x.procedures[d].globals) {
                    if (g.name != target.name)
                        continue;
                    text += std::string(first ? "\n" : "\n\n") + "Global, " + type_text(g.type) +
                            ", declared by " + code(x.procedures[d].name) + " in " +
                            where(g.file, g.line) +
                            (g.discarded ? " (a duplicate set aside)" : "") + ".";
                    first = false;
                }
            return text + "\n";
        }
        case Target::Kind::None:
            break;
    }
    return {};
}

Symbol Navigator::procedure_symbol(std::size_t procedure) const {
    const XrefProcedure& p = p_.xref.procedures[procedure];
    const Place& place = places_[procedure];
    Symbol s;
    s.name = p.name;
    s.detail = parameter_list(p);
    s.kind = SYMBOL_FUNCTION;
    s.file = place.file;
    s.first_line = place.header;
    s.last_line = place.last;
    s.selection = word_span(p.file, p.line, p.name, true);
    s.container = p.file;
    return s;
}

std::vector<Symbol> Navigator::document_symbols(const CheckedFile& file) const {
    const XrefData& x = p_.xref;
    std::vector<Symbol> symbols;
    auto variable = [&](const XrefVariable& v, std::string detail) {
        Symbol s;
        s.name = v.name;
        s.detail = std::move(detail);
        s.kind = SYMBOL_VARIABLE;
        s.file = &file;
        s.selection = word_span(v.file, v.line, v.name, false);
        s.first_line = s.last_line = s.selection.line;
        s.container = v.file;
        return s;
    };
    for (std::size_t i = 0; i < x.procedures.size(); ++i) {
        const XrefProcedure& p = x.procedures[i];
        if (places_[i].file == &file) {
            Symbol s = procedure_symbol(i);
            for (const XrefVariable& v : p.parameters)
                if (v.file == file.display())
                    s.children.push_back(variable(v, "parameter, " + type_text(v.type)));
            for (const XrefVariable& v : p.locals)
                if (v.file == file.display())
                    s.children.push_back(variable(v, "local, " + type_text(v.type)));
            symbols.push_back(std::move(s));
        }
        for (const XrefVariable& g : p.globals)
            if (g.file == file.display())
                symbols.push_back(variable(g, "global of " + p.name + ", " + type_text(g.type)));
    }
    std::stable_sort(symbols.begin(), symbols.end(),
                     [](const Symbol& a, const Symbol& b) { return a.first_line < b.first_line; });
    return symbols;
}

std::vector<Symbol> Navigator::workspace_symbols(std::string_view query) const {
    const std::string wanted = plat_upper(query);
    std::vector<Symbol> symbols;
    for (std::size_t i = 0; i < p_.xref.procedures.size(); ++i)
        if (places_[i].file != nullptr &&
            plat_upper(p_.xref.procedures[i].name).find(wanted) != std::string::npos)
            symbols.push_back(procedure_symbol(i));
    return symbols;
}

// Each call's spans are the words of the callee's name on its line.
std::vector<CallGroup> Navigator::calls(std::size_t procedure, bool incoming) const {
    std::vector<CallGroup> groups;
    const XrefData& x = p_.xref;
    for (const XrefCall& c : x.calls) {
        if (c.extension || (incoming ? c.callee : c.caller) != procedure)
            continue;
        const std::size_t other = incoming ? c.caller : c.callee;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const CallGroup& g) { return g.procedure == other; });
        if (group == groups.end())
            group = groups.insert(groups.end(), CallGroup{other, {}});
        const CheckedFile* file = p_.file_named(c.file);
        if (file != nullptr)
            for (const Span& s :
                 words_in(file, file->editor_line(c.line), x.procedures[c.callee].name, true))
                add_unique(group->spans, s);
    }
    return groups;
}

}  // namespace zs
