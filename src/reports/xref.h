// The cross-reference data of a run and the call graph drawn from it. An
// `XrefCollector` is the body pass's observer (every call, every global
// use); it also takes the declarations from the model once the declaration
// pass is done (before the clash check discards duplicate globals and the
// body pass releases each body's locals) and the reached flags, call counts
// and discarded globals once the walk is done (before the unused warnings
// release the declarations). What it keeps is plain data, with
// file names as the machine formats give them, ready for `--xref`
// (`xref_json`), `--graph` (`xref_dot`) and a language server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "checks/pass_observer.h"

namespace zs {

class Model;
struct InternedName;
struct Settings;

/// A parameter, local or global with its declaration.
struct XrefVariable {
    std::string name;
    std::uint16_t type = 0;  ///< type word without the used flag
    bool discarded = false;  ///< a duplicate global the clash check set aside (newer
                             ///< declarations of a name; the oldest stays in force)
    std::string file;
    std::int32_t line = 0;
};

/// A procedure with its header and declarations.
struct XrefProcedure {
    std::string name;
    std::string file;
    std::int32_t line = 0;
    bool start = false;
    bool reached = false;
    std::uint32_t call_count = 0;
    std::vector<XrefVariable> parameters, locals, globals;
};

/// A language extension with its types.
struct XrefExtension {
    std::string name;
    std::uint16_t result_type = 0;
    std::vector<std::uint16_t> argument_types;
};

/// One call, by index into the procedures (and into the extensions for a
/// call of an extension).
struct XrefCall {
    std::size_t caller = 0;
    std::size_t callee = 0;
    bool extension = false;
    std::string file;
    std::int32_t line = 0;
};

/// One use of a global, with the procedures that declare the name and can
/// reach the user by calls (the user itself included).
struct XrefGlobalUse {
    std::size_t procedure = 0;
    std::string name;
    std::string file;
    std::int32_t line = 0;
    std::vector<std::size_t> declared_by;
};

/// Everything the cross-reference data holds.
struct XrefData {
    std::vector<XrefProcedure> procedures;  ///< in declaration order
    std::vector<XrefExtension> extensions;  ///< in definition order
    std::vector<XrefCall> calls;            ///< in the order the body pass met them
    std::vector<XrefGlobalUse> global_uses;
};

class XrefCollector : public PassObserver {
  public:
    /// `current_folder`: the host's, for the file names. Without
    /// `work_out_reach`, `take_walk` leaves `declared_by` empty, for a caller
    /// that works it out when it needs it (`xref_reaching`).
    explicit XrefCollector(std::string current_folder, bool work_out_reach = true)
        : folder_(std::move(current_folder)), work_out_reach_(work_out_reach) {}

    /// Procedures, their declarations and the extensions, as the model
    /// holds them after the declaration pass.
    void take_declarations(const Model& model, const Settings& settings);
    /// Reached flags, call counts and discarded globals after the walk;
    /// works out which declarations reach each global use (see
    /// `xref_reaching`).
    void take_walk(const Model& model);

    void procedure_call(const Procedure* caller, const Procedure* callee,
                        const Position& at) override;
    void extension_call(const Procedure* caller, const LanguageExtension* extension,
                        const Position& at) override;
    void global_use(const Procedure* user, const Variable* global, const Position& at) override;

    const XrefData& data() const { return data_; }
    /// The data, moved out: the collector is done with.
    XrefData take_data() { return std::move(data_); }
    /// Whether `take_walk` has been called.
    bool walked() const { return walked_; }

  private:
    const std::string& display(std::string_view host_path);
    std::string file_of(const Position& at);
    std::string name_file(const InternedName* file);
    void take_variables(const Variable* first, std::vector<XrefVariable>& out);

    std::string folder_;
    bool work_out_reach_;
    std::unordered_map<std::string, std::string> displays_;  // by host path
    std::string_view last_host_;
    const std::string* last_display_ = nullptr;
    XrefData data_;
    bool walked_ = false;
    std::unordered_map<const Procedure*, std::size_t> procedure_index_;
    std::unordered_map<const LanguageExtension*, std::size_t> extension_index_;
};

/// For each global use, the procedures whose declaration of the name
/// reaches it: those that declare the name and are the user or call it,
/// directly or through others, whatever the starting procedures; in
/// declaration order.
std::vector<std::vector<std::size_t>> xref_reaching(const XrefData& data);

/// The name of a type code: "float", "integer", "long", "string", "none",
/// "any", "rest"; "unknown" for any other.
const char* xref_type_name(std::uint16_t type);

/// The data as one JSON document (the README gives its fields).
std::string xref_json(const XrefData& data);

/// The call graph in Graphviz DOT: a node per procedure (starting ones
/// drawn with a double border, unreached ones grey and dashed) and per
/// extension called (an ellipse), an edge per caller and callee labelled
/// with the file and line of its first call (red and dashed when the call
/// is recursive, that is, lies on a cycle of calls).
std::string xref_dot(const XrefData& data);

}  // namespace zs
