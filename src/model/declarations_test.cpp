#include "model/declarations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "model/input_lists.h"
#include "model/keywords.h"
#include "model/model.h"
#include "model/program.h"
#include "model/tokenizer.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "preproc/preprocessor.h"
#include "test_support.h"

namespace zs {
namespace {

// A variable as NAME/T with T one of F I L S, and () for TYPE_ARRAY.
std::string dump_variable(const Variable* v) {
    static const char* const types = "?FILS";
    std::string out = v->name;
    out += '/';
    const int code = v->type & ~TYPE_ARRAY;
    out += code >= 1 && code <= 4 ? types[code] : '?';
    if (v->type & TYPE_ARRAY)
        out += "()";
    return out;
}

std::string dump_list(const char* tag, const Variable* first) {
    if (first == nullptr)
        return "";
    std::string out = std::string(" ") + tag + "(";
    for (const Variable* v = first; v != nullptr; v = v->next) {
        if (v != first)
            out += ',';
        out += dump_variable(v);
    }
    return out + ")";
}

// Every procedure, oldest first, as NAME@FILE:LINE P(...) L(...) G(...),
// one per line; a header in another file than the source file shows that
// file in brackets, NAME@FILE[HEADER FILE]:LINE.
std::string dump_model(const Program& program) {
    std::vector<const Procedure*> procedures;
    for (const Procedure* p = program.model.procedure_list; p != nullptr; p = p->next)
        procedures.insert(procedures.begin(), p);
    std::string out;
    for (const Procedure* p : procedures) {
        out += std::string(p->name) + "@" + p->file->text;
        if (p->header_file != p->file)
            out += std::string("[") + p->header_file->text + "]";
        out += ":" + std::to_string(p->line);
        out += dump_list("P", p->parameters) + dump_list("L", p->locals) +
               dump_list("G", p->globals) + "\n";
    }
    return out;
}

std::vector<std::string> source_paths_in_list(const Program& program) {
    std::vector<std::string> paths;
    for (const SourceFile* f = program.sources.first; f != nullptr; f = f->next)
        paths.push_back(f->path);
    return paths;
}

// An entry of the source list as a list reader would add it.
SourceFile* add_source(Program& program, const std::string& path, const std::string& alias = "") {
    const std::string name = path.substr(path.find_last_of("\\:") + 1);
    return inp_add_source(program, 0, name.substr(name.find('.') + 1), path, alias);
}

// A run of its own on a host, for a test that runs the pass several times
// from scratch, with its name arena; findings go to the host's console.
struct RunState : ProgramState {
    explicit RunState(FakeHost& host) : ProgramState(host) { mdl_create_name_arena(program); }
};

class Declarations : public ProgramTest {
  protected:
    void SetUp() override { mdl_create_name_arena(program); }

    void file(const std::string& path, const std::string& text) { fake.add_file(path, text); }
    SourceFile* source(const std::string& path, const std::string& alias = "") {
        return add_source(program, path, alias);
    }
    std::string dump_model() const { return zs::dump_model(program); }
    std::vector<std::string> source_paths_in_list() const {
        return zs::source_paths_in_list(program);
    }

    // Runs the pass over a single module M.ZEL in `run`; returns the messages.
    std::string run_module(Program& run, const std::string& text) {
        file("M.ZEL", text);
        add_source(run, "M.ZEL");
        decl_run(run);
        return fake.out;
    }
    std::string run_module(const std::string& text) { return run_module(program, text); }
};

// A header from an included file: the procedure belongs to the source
// file (as the reports name it), its header's line counts in the include.
TEST_F(Declarations, HeaderFromAnIncludedFileKeepsItsOwnFile) {
    file("HDR.INC", "PROC B:(P)\nENDP\n");
    file("M.ZEL", "PROC A:\nENDP\nREM\n#include \"HDR.INC\"\n");
    source("M.ZEL");
    decl_run(program);
    EXPECT_EQ(dump_model(), "A:@M.ZEL:1\nB:@M.ZEL[HDR.INC]:1 P(P/F)\n");
    EXPECT_EQ(fake.out, "");
}

struct Case {
    const char* what;
    const char* text;
    const char* model;
    const char* messages;
};

// Headers, parameters and declaration lists in PROC style, where every
// procedure of one file is declared.
TEST_F(Declarations, ProcStyleHeadersAndDeclarations) {
    const std::vector<Case> cases = {
        {"parameters in header order with their types", "PROC A:(X%,Y$,Z(),W&)\nENDP\n",
         "A:@M.ZEL:1 P(X%/I,Y$/S,Z/F(),W&/L)\n", ""},
        {"names without comma and a trailing comma are accepted", "PROC A:(B C,)\nENDP\n",
         "A:@M.ZEL:1 P(B/F,C/F)\n", ""},
        {"a keyword parameter keeps the parameters before it; declarations are not read",
         "PROC A:(X,PRINT,Y)\nLOCAL L\nENDP\n", "A:@M.ZEL:1 P(X/F)\n",
         "Error M.ZEL 1: Invalid procedure argument 'PRINT' given\n"},
        {"a subscripted parameter", "PROC A:(X%(3))\nENDP\n", "A:@M.ZEL:1\n",
         "Error M.ZEL 1: Invalid procedure argument 'X%' given\n"},
        {"a procedure name as parameter", "PROC A:(B:)\nENDP\n", "A:@M.ZEL:1\n",
         "Error M.ZEL 1: Invalid procedure argument 'B:' given\n"},
        {"a constant parameter", "PROC A:(1)\nENDP\n", "A:@M.ZEL:1\n",
         "Error M.ZEL 1: Syntax error in procedure definition\n"},
        {"a comma before any parameter", "PROC A:(,X)\nENDP\n", "A:@M.ZEL:1\n",
         "Error M.ZEL 1: Syntax error in procedure definition\n"},
        {"tokens after the header", "PROC A: X\nLOCAL L\nENDP\n", "A:@M.ZEL:1\n",
         "Error M.ZEL 1: Syntax error in procedure definition\n"},
        {"statements after ':' on the header line are not declarations",
         "PROC A: : LOCAL L\nLOCAL M\nENDP\n", "A:@M.ZEL:1 L(M/F)\n", ""},
        {"string lengths, string arrays and numeric arrays",
         "PROC A:\nLOCAL A$(10),B$(5,10),C%(10),D\nGLOBAL E$(N+1),F&()\nENDP\n",
         "A:@M.ZEL:1 L(A$/S,B$/S(),C%/I(),D/F) G(E$/S,F&/L())\n", ""},
        {"a string without length ends the statement after the names before it",
         "PROC A:\nLOCAL X,A$,B\nGLOBAL C\nENDP\n", "A:@M.ZEL:1 L(X/F) G(C/F)\n",
         "Error M.ZEL 2: Syntax error in declaration of variable A$\n"},
        {"a string length with a nested level", "PROC A:\nLOCAL A$(B(1))\nENDP\n", "A:@M.ZEL:1\n",
         "Error M.ZEL 2: Syntax error in declaration of variable A$\n"},
        {"a missing comma", "PROC A:\nLOCAL A B\nENDP\n", "A:@M.ZEL:1 L(A/F)\n",
         "Error M.ZEL 2: Syntax error in variable declaration list\n"},
        {"two commas, a leading comma, a trailing comma",
         "PROC A:\nLOCAL A,,B\nGLOBAL ,C\nLOCAL D,\nENDP\n", "A:@M.ZEL:1 L(A/F,D/F)\n",
         "Error M.ZEL 2: Syntax error in variable declaration list\n"
         "Error M.ZEL 3: Syntax error in variable declaration list\n"},
        {"a keyword, a procedure name and a string call in a list",
         "PROC A:\nLOCAL A,PRINT\nGLOBAL B:\nLOCAL @(N$):\nENDP\n", "A:@M.ZEL:1 L(A/F)\n",
         "Error M.ZEL 2: Syntax error in declaration of variable PRINT\n"
         "Error M.ZEL 3: Syntax error in declaration of variable B:\n"
         "Error M.ZEL 4: Syntax error in declaration of variable \n"},
        {"two statements on one line", "PROC A:\nLOCAL A : GLOBAL B\nENDP\n",
         "A:@M.ZEL:1 L(A/F) G(B/F)\n", ""},
        {"another statement ends the declarations", "PROC A:\nLOCAL A : PRINT A\nLOCAL B\nENDP\n",
         "A:@M.ZEL:1 L(A/F)\n", ""},
        {"globals may repeat; a repeated local is reported and not recorded",
         "PROC A:\nGLOBAL X\nGLOBAL X\nLOCAL Y,Y\nLOCAL Y\nENDP\n",
         "A:@M.ZEL:1 L(Y/F) G(X/F,X/F)\n",
         "Error M.ZEL 4: Local variable Y redeclared\n"
         "Error M.ZEL 5: Local variable Y redeclared\n"},
        {"PROC inside a procedure starts none", "PROC A:\nPROC B:\nENDP\n", "A:@M.ZEL:1\n",
         "Error M.ZEL 2: Mismatched PROC and ENDP statements\n"},
        {"the file ends inside a procedure", "PROC A:\nLOCAL X\n", "A:@M.ZEL:1 L(X/F)\n",
         "Error M.ZEL 2: No ENDP found before end of file\n"},
        {"an APP block before the procedures is not examined",
         "APP DEMO\nPROC Q:\nTYPE 1\nENDA\nPROC MAIN:\nENDP\n", "MAIN:@M.ZEL:5\n", ""},
        {"a refused header skips to ENDP, reporting PROC on the way",
         "PROC A:\nENDP\nPRINT 1\nPROC B:\nENDP\nPROC C:\nENDP\n", "A:@M.ZEL:1\nC:@M.ZEL:6\n",
         "Error M.ZEL 3: Syntax error in procedure definition\n"
         "Error M.ZEL 4: Mismatched PROC and ENDP statements\n"},
        {"a redeclared procedure is skipped to its ENDP",
         "PROC A:\nENDP\nPROC A:(X)\nLOCAL Y\nENDP\nPROC B:\nENDP\n", "A:@M.ZEL:1\nB:@M.ZEL:6\n",
         "Error M.ZEL 3: Procedure A: redeclared\n"},
        {"the line that ends the declarations is tokenized once",
         "PROC A:\nLOCAL X\nPRINT 12AB : ENDP\nPROC B:\nENDP\n", "A:@M.ZEL:1 L(X/F)\nB:@M.ZEL:4\n",
         "Error M.ZEL 3: Invalid number '12AB' given\n"},
        {"ENDP on the line after a faulty header", "PROC A: X\nENDP\nPROC B:\nENDP\n",
         "A:@M.ZEL:1\nB:@M.ZEL:3\n", "Error M.ZEL 1: Syntax error in procedure definition\n"},
        {"a header without PROC after the first PROC is no one-procedure header",
         "PROC A:\nENDP\nOTHER:\nENDP\n", "A:@M.ZEL:1\nOTHER:@M.ZEL:3\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunState run(fake);
        fake.out.clear();
        EXPECT_EQ(run_module(run.program, c.text), c.messages);
        EXPECT_EQ(zs::dump_model(run.program), c.model);
    }
}

struct OneProcedureCase {
    const char* what;
    const char* path;
    const char* alias;
    const char* text;
    const char* model;
    const char* messages;
    const char* alias_after;
};

// Files of one procedure: the header on the first line, named after the
// file or renamed by its alias; nothing after the declarations is read.
TEST_F(Declarations, OneProcedureFiles) {
    const std::vector<OneProcedureCase> cases = {
        {"named after its file", "CALC.ZEL", "", "CALC:\nLOCAL A\n", "CALC:@CALC.ZEL:1 L(A/F)\n",
         "", ""},
        {"a name other than the file's is kept and warned about", "CALC.ZEL", "", "CALC%:\n",
         "CALC%:@CALC.ZEL:1\n",
         "Warning CALC.ZEL 1: Procedure name CALC%: is different from file name\n", ""},
        {"an alias renames the procedure and gets its ':'", "CALC.ZEL", "NEWCALC", "CALC:\n",
         "NEWCALC:@CALC.ZEL:1\n",
         "Warning CALC.ZEL 1: Procedure CALC: has been renamed to NEWCALC: with a KITGEN alias\n",
         "NEWCALC:"},
        {"an alias of 13 characters is not cut", "CALC.ZEL", "ABCDEFGHIJKLM", "OTHER:\n",
         "ABCDEFGHIJKLM:@CALC.ZEL:1\n",
         "Warning CALC.ZEL 1: Procedure OTHER: has been renamed to ABCDEFGHIJKLM: with a KITGEN "
         "alias\n",
         "ABCDEFGHIJKLM:"},
        {"the file name is the part behind the directory", "SRC\\CALC.ZEL", "",
         "REM first a comment\nCALC:\n", "CALC:@CALC.ZEL:2\n", "", ""},
        {"the file name is the part behind a drive", "B:CALC.ZEL", "", "CALC:\n",
         "CALC:@CALC.ZEL:1\n", "", ""},
        {"a statement before the header leaves the file", "CALC.ZEL", "", "PRINT 1\nCALC:\n", "",
         "Error CALC.ZEL 1: Syntax error in procedure definition\n", ""},
        {"the body is not read", "CALC.ZEL", "", "CALC:\nLOCAL A\nPRINT A\nLOCAL B\nPROC X:\n",
         "CALC:@CALC.ZEL:1 L(A/F)\n", "", ""},
        {"tokens after the header", "CALC.ZEL", "", "CALC:(X) LOCAL\nLOCAL A\n",
         "CALC:@CALC.ZEL:1 P(X/F)\n", "Error CALC.ZEL 1: Syntax error in procedure definition\n",
         ""},
    };
    for (const OneProcedureCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunState run(fake);
        fake.out.clear();
        file(c.path, c.text);
        SourceFile* entry = add_source(run.program, c.path, c.alias);
        decl_run(run.program);
        EXPECT_EQ(fake.out, c.messages);
        EXPECT_EQ(zs::dump_model(run.program), c.model);
        EXPECT_STREQ(entry->alias, c.alias_after);
        EXPECT_EQ(entry->first_procedure,
                  c.model[0] != '\0' ? run.program.model.procedure_list : nullptr);
    }
}

TEST_F(Declarations, SecondFileDeclaringAProcedureIsReported) {
    file("MAIN.ZEL", "MAIN:\n");
    file("OTHER.ZEL", "MAIN:\nLOCAL X\n");
    file("MOD.ZEL", "PROC A:\nENDP\nPROC B:\nENDP\n");
    source("MAIN.ZEL");
    SourceFile* other = source("OTHER.ZEL");
    SourceFile* module = source("MOD.ZEL");
    decl_run(program);
    EXPECT_EQ(fake.out,
              "Warning OTHER.ZEL 1: Procedure name MAIN: is different from file name\n"
              "Error OTHER.ZEL 1: Procedure MAIN: redeclared\n");
    EXPECT_EQ(dump_model(), "MAIN:@MAIN.ZEL:1\nA:@MOD.ZEL:1\nB:@MOD.ZEL:3\n");
    EXPECT_EQ(other->first_procedure, nullptr);
    ASSERT_NE(module->first_procedure, nullptr);
    EXPECT_STREQ(module->first_procedure->name, "A:");
}

// Declarations from an include carry the include's name and line; the
// procedure keeps its own file.
TEST_F(Declarations, PositionsComeFromTheLineBeingRead) {
    file("M.ZEL", "PROC A:(P)\n#include \"D.INC\"\nGLOBAL G\nENDP\n");
    file("D.INC", "LOCAL X\n\nLOCAL Y,X\n");
    source("M.ZEL");
    decl_run(program);
    EXPECT_EQ(fake.out, "Error D.INC 3: Local variable X redeclared\n");
    const Procedure* a = program.model.procedure_list;
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->file->text, "M.ZEL");
    auto where = [](const Variable* v) {
        return std::string(v->file->text) + ":" + std::to_string(v->line);
    };
    EXPECT_EQ(where(a->parameters), "M.ZEL:1");
    EXPECT_EQ(where(a->locals), "D.INC:1");
    EXPECT_EQ(where(a->locals->next), "D.INC:3");
    EXPECT_EQ(where(a->globals), "M.ZEL:3");
    // Interned: the same file name is one record.
    EXPECT_EQ(a->parameters->file, a->file);
}

TEST_F(Declarations, OnlyZelAndPpoEntriesAreReadAndMissingFilesAreReported) {
    file("A.BIN", "PROC X:\nENDP\n");
    file("B.zel", "B:\n");
    file("C.PPO", "C:\n");
    source("A.BIN");
    source("NONE.ZEL");
    source("B.zel");
    source("C.PPO");
    decl_run(program);
    EXPECT_EQ(fake.out, "Error NONE.ZEL 0: Could not open file 'NONE.ZEL'\n");
    EXPECT_EQ(dump_model(), "B:@B.ZEL:1\nC:@C.PPO:1\n");
}

// Warning 108 comes only while the pass runs, once per line although the
// line that ends the declarations is also searched for ENDP.
TEST_F(Declarations, KeywordsOfOtherMachinesAreWarnedAboutOnceDuringThePass) {
    settings.target_machine = MACHINE_DK;
    const std::string out = run_module("PROC A:\nLOCAL X\nDISP 1 : ENDP\n");
    EXPECT_EQ(out, "Warning M.ZEL 3: DISP is a keyword in other ZEL versions\n");
    EXPECT_FALSE(program.keywords.declaration_pass_active);
    EXPECT_EQ(program.reading, nullptr);
    EXPECT_EQ(dump_model(), "A:@M.ZEL:1 L(X/F)\n");
}

class Loadm : public Declarations {
  protected:
    void SetUp() override {
        Declarations::SetUp();
        settings.input_format = INPUT_MODULE;
    }
};

TEST_F(Loadm, ModulesAreAddedOnceAndDeclaredInTheSamePass) {
    file("MAIN.ZEL",
         "PROC MAIN:\nLOADM \"SUBS\"\nLOADM \"SUBS.ZOB\"\nLOADM \"NONE\"\nLOADM \"C:\\X\\DATA.ODB\""
         " : ENDP\n");
    file("SUBS.ZEL", "PROC SUB:\nLOADM \"MAIN.ZOB\"\nENDP\n");
    file("DATA.ODB", "PROC NOT:\nENDP\n");
    source("MAIN.ZEL");
    decl_run(program);
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(source_paths_in_list(),
              (std::vector<std::string>{"MAIN.ZEL", "SUBS.ZEL", "DATA.ODB"}));
    EXPECT_STREQ(program.sources.first->next->next->extension, "ODB");
    EXPECT_EQ(dump_model(), "MAIN:@MAIN.ZEL:1\nSUB:@SUBS.ZEL:1\n");
}

TEST_F(Loadm, SourceKindAndSearchFolders) {
    settings.source_kind = SOURCE_PPO;
    settings.source_paths = {"ONE", "TWO"};
    file("MAIN.PPO", "PROC MAIN:\nLOADM \"A\"\nLOADM \"B.ZOB\"\nLOADM \"C\"\nENDP\n");
    file("A.PPO", "PROC A:\nENDP\n");
    file("ONE\\A.PPO", "PROC WRONG:\nENDP\n");
    file("TWO\\B.PPO", "PROC B:\nENDP\n");
    file("C.ZEL", "PROC C:\nENDP\n");
    source("MAIN.PPO");
    decl_run(program);
    EXPECT_EQ(source_paths_in_list(),
              (std::vector<std::string>{"MAIN.PPO", "A.PPO", "TWO\\B.PPO"}));
    EXPECT_EQ(dump_model(), "MAIN:@MAIN.PPO:1\nA:@A.PPO:1\nB:@B.PPO:1\n");
}

// Reading a file upper-cases its entry's path; a module found again
// through a folder given in lower case is still the same file.
TEST_F(Loadm, AModuleReadAlreadyIsNotAddedAgainWhateverTheCase) {
    settings.source_paths = {"lib"};
    file("MAIN.ZEL", "PROC MAIN:\nLOADM \"SUBS\"\nENDP\n");
    file("LIB\\SUBS.ZEL", "PROC SUB:\nLOADM \"SUBS\"\nENDP\n");
    source("MAIN.ZEL");
    decl_run(program);
    EXPECT_EQ(fake.out, "");
    EXPECT_EQ(source_paths_in_list(), (std::vector<std::string>{"MAIN.ZEL", "LIB\\SUBS.ZEL"}));
}

TEST_F(Loadm, IgnoredUnlessSourceIsAModule) {
    settings.input_format = INPUT_OLL;
    file("MAIN.ZEL", "PROC MAIN:\nLOADM \"SUBS\"\nENDP\n");
    file("SUBS.ZEL", "PROC SUB:\nENDP\n");
    source("MAIN.ZEL");
    decl_run(program);
    EXPECT_EQ(source_paths_in_list(), std::vector<std::string>{"MAIN.ZEL"});
}

// Every allocation of the pass that can fail does so once in turn: the run
// ends with a fatal message positioned at the file being read (the
// tokenizer's and the model's error 200, or the preprocessor's own message
// for its macros) and never crashes. The allocations that open the file are
// the preprocessor's and are left to its tests.
TEST_F(Declarations, ExhaustedMemoryEndsTheRunAtEveryAllocation) {
    std::string text = "PROC A:(P,Q)\nLOCAL X,Y\nGLOBAL G\nENDP\n";
    for (int i = 0; i < 60; ++i)
        text += "PROC P" + std::to_string(i) + ":\nLOCAL L\nENDP\n";
    file("M.ZEL", text);

    long opening = 0;
    {
        std::string probe_path = "M.ZEL";
        PpReader probe;
        const long before = fake.allocations();
        ASSERT_EQ(probe.open(fake, probe_path, program.pp_options(), program), PP_OK);
        opening = fake.allocations() - before;
    }

    // Each turn on a run of its own; the last one, which completes, stays
    // for the checks below.
    std::unique_ptr<RunState> run;
    bool completed = false;
    int failures = 0;
    for (long n = opening + 1; !completed && n < 2000; ++n) {
        run = std::make_unique<RunState>(fake);
        fake.out.clear();
        add_source(run->program, "M.ZEL");
        fake.fail_allocation_at(n);
        try {
            decl_run(run->program);
            completed = true;
        } catch (const FatalError&) {
            ++failures;
            SCOPED_TRACE(n);
            EXPECT_EQ(run->program.reading, nullptr) << "no file is read once the pass has unwound";
            EXPECT_EQ(fake.out.rfind("Error M.ZEL ", 0), 0u) << fake.out;
            const bool model =
                fake.out.find(": Insufficent memory to continue\n\n") != std::string::npos;
            const bool preprocessor =
                fake.out.find(": Insufficent memory to run pre-processor\n\n") != std::string::npos;
            EXPECT_TRUE(model || preprocessor) << fake.out;
        }
        fake.fail_allocation_at(0);
    }
    EXPECT_TRUE(completed);
    // The recording, the tokens, the names and the pool that the 61
    // procedures are carved from each have requests of their own.
    EXPECT_GT(failures, 10);
    EXPECT_EQ(fake.out, "");
    int procedures = 0;
    for (const Procedure* p = run->program.model.procedure_list; p != nullptr; p = p->next)
        ++procedures;
    EXPECT_EQ(procedures, 61);
}

}  // namespace
}  // namespace zs
