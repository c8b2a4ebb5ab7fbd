#include "reports/message_catalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/message_entry.h"

namespace zs {
namespace {

TEST(MessageCatalog, TablesInCodeOrderWithTheirCodeTexts) {
    const std::vector<CatalogEntry> catalog = msg_catalog();
    ASSERT_FALSE(catalog.empty());
    EXPECT_EQ(catalog.front().code_text, "ZS001");
    auto at = [&](const char* code) {
        for (std::size_t i = 0; i < catalog.size(); ++i)
            if (catalog[i].code_text == code)
                return i;
        return catalog.size();
    };
    EXPECT_LT(at("ZS203"), at("ZSF02"));
    EXPECT_LT(at("ZSF02"), at("ZSF15"));
    EXPECT_LT(at("ZSF15"), at("ZSP100"));
    EXPECT_LT(at("ZSP100"), at("ZSP132"));
    EXPECT_EQ(msg_catalog_find(-10121)->severity, SEVERITY_WARNING);
    EXPECT_FALSE(msg_catalog_find(57).has_value());
}

TEST(MessageCatalog, ListsShowTextsAsTheUserReadsThem) {
    const std::string list = msg_render_list();
    EXPECT_NE(list.find("ZS016  error   Character expected after % sign\n"), std::string::npos);
    EXPECT_NE(list.find("ZSP121 warning Duplicated identifier '%s'\n"), std::string::npos);
    EXPECT_NE(list.find("ZS200  fatal   Insufficent memory to continue\n"), std::string::npos);
    const nlohmann::json json = nlohmann::json::parse(msg_render_list_json());
    ASSERT_EQ(json.size(), msg_catalog().size());
    EXPECT_EQ(json[0],
              (nlohmann::json{
                  {"code", "ZS001"}, {"severity", "error"}, {"text", "Could not open file '%s'"}}));
}

TEST(MessageCatalog, ExplanationFiles) {
    const std::optional<Explanation> x = msg_parse_explanation(
        "Meaning: one\n  two\nWhy: w\nRun: -g+\nWrong:\n  A:\n\n    B\nRight:\n  C:\nSilence: s\n");
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->meaning, "one two");
    EXPECT_EQ(x->wrong, "A:\n\n  B");
    EXPECT_EQ(x->right, "C:");
    EXPECT_EQ(x->run, "-g+");
    for (const char* bad : {
             "Why: w\nSilence: s\n",                            // no meaning
             "Meaning: m\nWhy: w\n",                            // no silence
             "Meaning: m\nWhy: w\nSilence: s\nWrong:\n  A:\n",  // wrong without right
             "Meaning: m\nWhy: w\nSilence: s\nOther: x\n",      // unknown field
             "Meaning: m\nnot indented\nWhy: w\nSilence: s\n",  // a line of no field
         })
        EXPECT_FALSE(msg_parse_explanation(bad).has_value()) << bad;
}

TEST(MessageCatalog, ExplainShowsEveryField) {
    const CatalogEntry entry{16, "ZS016", SEVERITY_ERROR, "Character expected after %% sign"};
    const Explanation x{"A % alone.", "It fails.", "PRINT %", "PRINT %A", "Mend it.", ""};
    EXPECT_EQ(msg_render_explain(entry, x),
              "ZS016 (error): Character expected after % sign\n\n"
              "A % alone.\n\n"
              "Why it matters: It fails.\n\n"
              "Wrong:\n    PRINT %\nRight:\n    PRINT %A\n\n"
              "To silence it: Mend it.\n");
}

// scdoc reads '*', '_' and a backslash as formatting anywhere, a few characters
// at the start of a line, and "++" at its end: the entry keeps them all as
// text, and in the examples (literal blocks) only the backslash needs it.
TEST(MessageCatalog, ManEntryKeepsWhatScdocWouldReadAsFormatting) {
    const CatalogEntry entry{-10125, "ZSP125", SEVERITY_WARNING, "Name _%s_ in *%s*"};
    const Explanation x{"-w- drops it; A\\B.",
                        "#if 0 and a_b.",
                        "REM a*b_c\nPRINT \"\\\"",
                        "PRINT 1",
                        "Use C++",
                        ""};
    EXPECT_EQ(msg_render_man_entry(entry, x),
              "## ZSP125 (warning)\n\n"
              "*Name \\_%s\\_ in \\*%s\\**\n\n"
              "\\-w- drops it; A\\\\B.\n\n"
              "Why it matters: #if 0 and a\\_b.\n\n"
              "Wrong:\n\n```\nREM a*b_c\nPRINT \"\\\\\"\n```\n\n"
              "Right:\n\n```\nPRINT 1\n```\n\n"
              "To silence it: Use C+\\+\n\n");
}

// Every code has its entry, in the order of the catalog, under the heading
// of its table.
TEST(MessageCatalog, ManPageHoldsEveryCodeUnderItsTable) {
    const std::string page = msg_render_man_page("9.8.7");
    EXPECT_EQ(page.substr(0, page.find('\n')),
              "zelscan-messages(7) \"ZELSCAN 9.8.7\" \"ZELSCAN manual\"");
    std::size_t at = 0;
    for (const CatalogEntry& e : msg_catalog()) {
        const std::string heading =
            "\n## " + e.code_text + " (" + msg_severity_word(e.severity) + ")\n";
        const std::size_t found = page.find(heading, at);
        ASSERT_NE(found, std::string::npos) << e.code_text;
        at = found + 1;
        EXPECT_EQ(page.find(heading, at), std::string::npos) << e.code_text;
    }
    const std::size_t flags = page.find("\n# FLAG MESSAGES\n");
    const std::size_t preprocessor = page.find("\n# PREPROCESSOR MESSAGES\n");
    EXPECT_LT(page.find("\n## ZS203 "), flags);
    EXPECT_LT(flags, page.find("\n## ZSF02 "));
    EXPECT_LT(page.find("\n## ZSF16 "), preprocessor);
    EXPECT_LT(preprocessor, page.find("\n## ZSP100 "));
}

// The table of the README's Messages section is the rendering of the
// explanations; ZS_UPDATE_README=1 (make readme-messages) writes it.
TEST(MessageCatalog, ReadmeTableIsMadeFromTheExplanations) {
    const std::string path = std::string(ZS_SOURCE_DIR) + "/README.md";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string readme = buffer.str();
    const std::string begin = "<!-- begin messages -->\n", end = "<!-- end messages -->";
    const std::size_t from = readme.find(begin), to = readme.find(end);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to);
    const std::string table = msg_render_markdown();
    const std::size_t start = from + begin.size();
    if (std::getenv("ZS_UPDATE_README") != nullptr) {
        readme.replace(start, to - start, table);
        std::ofstream(path, std::ios::binary) << readme;
        return;
    }
    EXPECT_EQ(readme.substr(start, to - start), table)
        << "the README's message table is out of date: make readme-messages";
}

}  // namespace
}  // namespace zs
