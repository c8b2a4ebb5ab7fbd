// Shared set-up of the checks' tests: a fake host, every program-wide state
// reset before and after each test, and helpers that build a model by hand
// (procedures, globals, call sites, global uses) or from source files read
// by the declaration pass.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "checks/body_pass.h"
#include "checks/call_walk.h"
#include "driver/diagnostics.h"
#include "model/declarations.h"
#include "model/extensions.h"
#include "model/keywords.h"
#include "model/model.h"
#include "model/tokenizer.h"
#include "options/input_lists.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "preproc/preprocessor.h"
#include "reports/calling_structure.h"

namespace zs::chk_test {

inline void reset_all() {
    // A fatal message leaves the file being read open.
    pp_close(current_preprocessor);
    current_preprocessor = nullptr;
    chk_body_reset();
    chk_walk_reset();
    calling_structure_reset();
    tok_release();
    decl_reset();
    lex_reset();
    mdl_reset();
    inp_reset();
    kw_reset();
    settings_reset();
    diag_reset();
}

class ChecksTest : public ::testing::Test {
  protected:
    FakeHost fake;
    ScopedHost scoped{&fake};

    void SetUp() override {
        reset_all();
        mdl_create_name_arena();
        records = mdl_arena_new(ARENA_BLOCK_SIZE);
    }
    void TearDown() override {
        mdl_arena_free(records);
        reset_all();
    }

    // Hand-built model. Call sites and global uses are carved from one
    // Arena of the test, so a long chain needs no block per procedure.
    Arena* records = nullptr;

    Procedure* proc(std::string_view name, std::int32_t line = 1,
                    std::string_view file = "PROG.ZEL") {
        return mdl_new_procedure(name, mdl_intern_name(file), line);
    }
    Variable* global(Procedure* p, std::string_view name, std::int32_t line = 2,
                     std::string_view file = "PROG.ZEL") {
        Variable* v = mdl_new_variable(p->declarations_arena, name, type_of(name),
                                       mdl_intern_name(file), line);
        mdl_add_global(p, v);
        return v;
    }
    CallSite* call(Procedure* caller, Procedure* callee, std::int32_t line) {
        auto* c = static_cast<CallSite*>(mdl_arena_alloc(records, sizeof(CallSite)));
        *c = CallSite{callee, mdl_intern_name("PROG.ZEL"), line, nullptr};
        mdl_add_call_site(caller, c);
        return c;
    }
    GlobalUse* use(Procedure* p, Variable* g, std::int32_t line,
                   std::string_view file = "PROG.ZEL") {
        auto* u = static_cast<GlobalUse*>(mdl_arena_alloc(records, sizeof(GlobalUse)));
        *u = GlobalUse{g, mdl_intern_name(file), line, nullptr};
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

    // Source files in the fake host, listed in `source_files` in the order
    // given and declared by the declaration pass.
    void source(std::string_view path, std::string_view text, std::string_view alias = "") {
        fake.add_file(path, text);
        const std::size_t dot = path.find('.');
        inp_add_source(0, dot == std::string_view::npos ? "" : path.substr(dot + 1), path, alias);
    }
    // The console from here on.
    std::string console_since(std::size_t mark) const { return fake.out.substr(mark); }
};

}  // namespace zs::chk_test
