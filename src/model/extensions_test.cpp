#include "model/extensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "model/keywords.h"
#include "model/program.h"
#include "model/tokenizer.h"
#include "options/settings.h"
#include "platform/fake_host.h"
#include "test_support.h"

namespace zs {
namespace {

class Extensions : public ProgramTest {
  protected:
    // Loads one definition file TOOLS.LEX holding `text`.
    void load(const std::string& text) {
        fake.add_file("TOOLS.LEX", text);
        settings.lex_names = {"TOOLS"};
        lex_load_all(program);
    }

    LanguageExtension* find(const char* name) { return mdl_find_extension(program.model, name); }

    std::vector<std::uint16_t> arguments(const char* name) {
        std::vector<std::uint16_t> types;
        const LanguageExtension* extension = find(name);
        if (extension == nullptr)
            return {0xFFFF};
        for (int i = 0; extension->argument_types[i] != 0; ++i)
            types.push_back(extension->argument_types[i]);
        return types;
    }
};

std::string argument_list(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += i == 0 ? "A" : ",A";
    return text;
}

TEST_F(Extensions, DefinitionsGiveResultAndArgumentTypes) {
    load(
        "myext%:(a$,b%,c*,...)\n"
        "PLAIN:\n"
        "EMPTY:()\n"
        "TEXT$:(A%,B)\n"
        "REM a comment line is no definition\n"
        "ARRAYS&:(X(),Y$())\n"
        "ALL:(" +
        argument_list(LEX_MAX_ARGS) + ")\n");

    EXPECT_EQ(fake.out, "");
    const LanguageExtension* myext = find("MYEXT%:");
    ASSERT_NE(myext, nullptr) << "upper-cased";
    EXPECT_EQ(myext->result_type, TYPE_INTEGER);
    EXPECT_EQ(arguments("MYEXT%:"),
              (std::vector<std::uint16_t>{TYPE_STRING, TYPE_INTEGER, TYPE_ANY, TYPE_REST}));
    EXPECT_EQ(find("PLAIN:")->result_type, TYPE_FLOAT);
    EXPECT_EQ(arguments("PLAIN:"), std::vector<std::uint16_t>{});
    EXPECT_EQ(arguments("EMPTY:"), std::vector<std::uint16_t>{});
    EXPECT_EQ(find("TEXT$:")->result_type, TYPE_STRING);
    EXPECT_EQ(arguments("TEXT$:"), (std::vector<std::uint16_t>{TYPE_INTEGER, TYPE_FLOAT}));
    EXPECT_EQ(find("ARRAYS&:")->result_type, TYPE_LONG);
    EXPECT_EQ(arguments("ARRAYS&:"),
              (std::vector<std::uint16_t>{TYPE_FLOAT | TYPE_ARRAY, TYPE_STRING | TYPE_ARRAY}));
    EXPECT_EQ(arguments("ALL:").size(), static_cast<std::size_t>(LEX_MAX_ARGS));
    EXPECT_EQ(program.model.extension_list->name, std::string("ALL:")) << "newest first";
}

TEST_F(Extensions, BadLinesAreReportedAtTheirLineAndPassedOver) {
    load(
        "BAD1:(A B)\n"
        "BAD2:(A(1))\n"
        "BAD3:(A) B\n"
        "X=1\n"
        "BAD5:(," +
        argument_list(200) +
        ")\n"
        "BAD6:(" +
        argument_list(LEX_MAX_ARGS + 1) +
        ")\n"
        "BAD7:(" +
        argument_list(LEX_MAX_ARGS + 1) +
        " B)\n"
        "BAD8*:(A)\n"
        "GOOD:(A)\n");

    EXPECT_EQ(fake.out,
              "Error TOOLS.LEX 1: Syntax error in language extension definition\n"
              "Error TOOLS.LEX 2: Syntax error in language extension definition\n"
              "Error TOOLS.LEX 3: Syntax error in language extension definition\n"
              "Error TOOLS.LEX 4: Could not find name of language extension\n"
              "Error TOOLS.LEX 5: Syntax error in language extension definition\n"
              "Error TOOLS.LEX 6: Too many arguments in language extension definition\n"
              "Error TOOLS.LEX 7: Too many arguments in language extension definition\n"
              "Error TOOLS.LEX 8: Invalid procedure name 'BAD8*:' given\n"
              "Error TOOLS.LEX 8: Could not find name of language extension\n");
    ASSERT_NE(program.model.extension_list, nullptr);
    EXPECT_EQ(program.model.extension_list->name, std::string("GOOD:"));
    EXPECT_EQ(program.model.extension_list->next, nullptr) << "no bad line left a record";
}

TEST_F(Extensions, RedefinitionsKeepTheFirstDefinition) {
    fake.add_file("A.LEX", "MYEXT:(A)\nMYEXT:(B)\nMYEXT%:(A$)\n");
    fake.add_file("B.LEX", "MYEXT:(A%)\n");
    settings.lex_names = {"A", "B"};
    lex_load_all(program);

    // The same definition again is silent (argument names carry no
    // meaning); a different one is error 20; another suffix is another
    // extension.
    EXPECT_EQ(fake.out,
              "Error B.LEX 1: Language extension MYEXT: redeclared with different arguments\n");
    EXPECT_EQ(arguments("MYEXT:"), std::vector<std::uint16_t>{TYPE_FLOAT});
    EXPECT_EQ(arguments("MYEXT%:"), std::vector<std::uint16_t>{TYPE_STRING});
}

TEST_F(Extensions, FilesAreFoundHereThenInEachSearchDirectory) {
    fake.add_file("LIB2\\TOOLS.LEX", "FROMLIB2:\n");
    fake.add_file("TOOLS.DEF", "FROMDEF:\n");
    fake.add_file("LIB1\\OWN.LEX", "FROMLIB1:\n");
    settings.lex_paths = {"LIB1", "LIB2"};
    settings.lex_names = {"tools", "MISSING", "TOOLS.DEF", "OWN"};
    lex_load_all(program);

    EXPECT_EQ(fake.out, "Error: Could not open file 'MISSING.LEX'\n");
    EXPECT_NE(find("FROMLIB2:"), nullptr);
    EXPECT_NE(find("FROMDEF:"), nullptr);
    EXPECT_NE(find("FROMLIB1:"), nullptr);
    EXPECT_EQ(program.tokens.first, nullptr) << "the last line's tokens are released";
}

}  // namespace
}  // namespace zs
