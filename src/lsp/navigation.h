// Navigation over a checked program: what the name under the cursor stands
// for, where it is declared, where it is used, what to say of it, and the
// symbols and calls of the program, all read from the check's
// cross-reference data. The data gives files and lines; the columns of a
// name are found by reading the line the editor shows (zel_line.h).
//
// A name stands for what the checker makes of it at that place: a
// procedure name (NAME:) for the procedure or language extension of that
// name, a string for the procedure it names (as a call from a string would
// call it), a name for a parameter or local of the procedure the line lies
// in, else for a global: the declarations that reach the use are those of
// the procedures that declare the name and call the user, directly or
// through others (the user itself included), whatever the starting
// procedures. Where the data knows no use there, every declaration of the
// name stands for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lsp/checked_program.h"

namespace zs {

/// Bytes [begin, end) of a line (from 0, as the editor counts) of a file.
struct Span {
    const CheckedFile* file = nullptr;
    std::int32_t line = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const Span& other) const {
        return file == other.file && line == other.line && begin == other.begin && end == other.end;
    }
};

/// What a name stands for.
struct Target {
    enum class Kind { None, Procedure, Extension, Parameter, Local, Global };
    Kind kind = Kind::None;
    /// The procedure (for a parameter or local: its owner), or the extension.
    std::size_t index = 0;
    /// The parameter or local among its owner's.
    std::size_t variable = 0;
    /// The name as the data has it (K%, MENU%:).
    std::string name;
    /// For a global: the procedures whose declaration stands for it.
    std::vector<std::size_t> declarers;
};

/// The symbol kinds of the protocol that the server gives.
inline constexpr int SYMBOL_FUNCTION = 12;
inline constexpr int SYMBOL_VARIABLE = 13;

/// A procedure or variable as the editor lists it.
struct Symbol {
    std::string name;
    std::string detail;
    int kind = SYMBOL_FUNCTION;
    /// Its lines (a procedure from its header to its end), and its name.
    const CheckedFile* file = nullptr;
    std::int32_t first_line = 0;
    std::int32_t last_line = 0;
    Span selection;
    /// The file it stands in, as the data names it.
    std::string container;
    std::vector<Symbol> children;
};

/// Calls between a procedure and another, at the names of the calls.
struct CallGroup {
    std::size_t procedure = 0;
    std::vector<Span> spans;
};

class Navigator {
  public:
    explicit Navigator(const CheckedProgram& program);

    /// What the word at byte `byte` of line `line` of `file` stands for.
    Target target_at(const CheckedFile& file, std::int32_t line, std::size_t byte) const;
    /// The procedure of that name (NAME: with its suffix), if any.
    std::optional<std::size_t> procedure_named(std::string_view name) const;

    /// Where it is declared: a procedure's header, a parameter's or local's
    /// declaration, each declaration of a global that stands for it.
    std::vector<Span> definition(const Target& target) const;
    /// Every call of a procedure or extension; every use of a parameter or
    /// local in its procedure; every use of a global that the same
    /// declarations reach. With `declaration`, the declarations too.
    std::vector<Span> references(const Target& target, bool declaration) const;
    /// What to show of it: Markdown, or plain text.
    std::string hover(const Target& target, bool markdown) const;

    /// The procedures of a file with their parameters and locals, and the
    /// globals declared in it, in the order of their lines.
    std::vector<Symbol> document_symbols(const CheckedFile& file) const;
    /// The procedures whose names hold `query` in any letter case.
    std::vector<Symbol> workspace_symbols(std::string_view query) const;
    /// A procedure as a symbol (without children); its file null when the
    /// check read no file of that name.
    Symbol procedure_symbol(std::size_t procedure) const;
    /// The procedures that call `procedure` (`incoming`), or that it calls,
    /// each with its calls.
    std::vector<CallGroup> calls(std::size_t procedure, bool incoming) const;

  private:
    struct Place {
        const CheckedFile* file = nullptr;
        std::int32_t header = 0;  // editor lines
        std::int32_t last = 0;
    };

    std::optional<std::size_t> owner_at(const CheckedFile& file, std::int32_t line) const;
    Span word_span(const std::string& display, std::int32_t checker_line, const std::string& name,
                   bool procedure) const;
    std::vector<Span> words_in(const CheckedFile* file, std::int32_t line, const std::string& name,
                               bool procedure) const;
    const std::vector<std::size_t>& reaching(std::size_t use) const;
    std::vector<std::size_t> global_declarers(std::size_t user, const std::string& name) const;
    std::vector<Span> global_declarations(const Target& target) const;

    const CheckedProgram& p_;
    std::unordered_map<std::string, std::size_t> procedures_, extensions_;
    std::vector<Place> places_;  // by procedure
    // The declarations that reach each global use (see `xref_reaching`).
    mutable std::optional<std::vector<std::vector<std::size_t>>> reaching_;
};

}  // namespace zs
