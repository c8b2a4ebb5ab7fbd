// What the body pass can tell an observer beyond what the model keeps. The
// model holds only the first call of each callee and the first use of each
// global per procedure, and releases locals at each body's end and the
// declarations after the unused warnings; the call graph, the
// cross-reference data and a language server want every call and every
// use. An observer is given only when one of those is asked for, so a plain
// run pays one null test per call and per global use.
#pragma once

#include "base/diagnostics.h"

namespace zs {

struct LanguageExtension;
struct Procedure;
struct Variable;

/// Told of every call and every global use the body pass resolves, in the
/// order it meets them. The records passed live at least until the unused
/// warnings (procedures and extensions until the end of the run); the
/// position's views only during the call.
class PassObserver {
  public:
    virtual ~PassObserver() = default;
    /// A call of a procedure in `caller`'s body.
    virtual void procedure_call(const Procedure* caller, const Procedure* callee,
                                const Position& at) = 0;
    /// A call of a language extension in `caller`'s body.
    virtual void extension_call(const Procedure* caller, const LanguageExtension* extension,
                                const Position& at) = 0;
    /// A name of `user`'s body that is a global (not one of its parameters
    /// or locals).
    virtual void global_use(const Procedure* user, const Variable* global, const Position& at) = 0;
};

}  // namespace zs
