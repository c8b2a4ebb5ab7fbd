// Shared set-up of the checks' tests: a fresh program on a fake host per
// test, and helpers that build a model by hand (procedures, globals, call
// sites, global uses) or from source files read by the declaration pass.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "model/declarations.h"
#include "model/input_lists.h"
#include "model/model.h"
#include "model/program.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "test_support.h"

namespace zs::chk_test {

// A source file in the fake host, appended to the program's source list
// (input 0, extension from the text after the first dot).
inline void add_source(FakeHost& fake, Program& program, std::string_view path,
                       std::string_view text, std::string_view alias = "") {
    fake.add_file(path, text);
    const std::size_t dot = path.find('.');
    inp_add_source(program, 0, dot == std::string_view::npos ? "" : path.substr(dot + 1), path,
                   alias);
}

class ChecksTest : public ProgramTest {
  protected:
    void SetUp() override {
        mdl_create_name_arena(program);
        records = mdl_arena_new(fake, ARENA_BLOCK_SIZE);
    }
    void TearDown() override { mdl_arena_free(records); }

    // Hand-built model. Call sites and global uses are carved from one
    // Arena of the test, so a long chain needs no block per procedure.
    Arena* records = nullptr;

    InternedName* name(std::string_view file) { return mdl_intern_name(program, file); }
    Procedure* proc(std::string_view name, std::int32_t line = 1,
                    std::string_view file = "PROG.ZEL") {
        return mdl_new_procedure(program, name, this->name(file), line);
    }
    Variable* global(Procedure* p, std::string_view name, std::int32_t line = 2,
                     std::string_view file = "PROG.ZEL") {
        Variable* v = mdl_new_variable(program, p->declarations_arena, name, type_of(name),
                                       this->name(file), line);
        mdl_add_global(program.model, p, v);
        return v;
    }
    CallSite* call(Procedure* caller, Procedure* callee, std::int32_t line) {
        auto* c = static_cast<CallSite*>(mdl_arena_alloc(records, sizeof(CallSite)));
        *c = CallSite{callee, name("PROG.ZEL"), line, nullptr};
        mdl_add_call_site(caller, c);
        return c;
    }
    GlobalUse* use(Procedure* p, Variable* g, std::int32_t line,
                   std::string_view file = "PROG.ZEL") {
        auto* u = static_cast<GlobalUse*>(mdl_arena_alloc(records, sizeof(GlobalUse)));
        *u = GlobalUse{g, name(file), line, nullptr};
        mdl_add_global_use(p, u);
        return u;
    }
    static std::uint16_t type_of(std::string_view name) {
        switch (name.back()) {
            case '%':
                return TYPE_INTEGER;
            case '&':
                return TYPE_LONG;
            case '$':
                return TYPE_STRING;
            default:
                return TYPE_FLOAT;
        }
    }

    // Source files in the fake host, listed in the source list in the order
    // given and declared by the declaration pass.
    void source(std::string_view path, std::string_view text, std::string_view alias = "") {
        add_source(fake, program, path, text, alias);
    }
    // The console from here on.
    std::string console_since(std::size_t mark) const { return fake.out.substr(mark); }
};

}  // namespace zs::chk_test
