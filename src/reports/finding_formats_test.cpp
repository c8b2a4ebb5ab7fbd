#include "reports/finding_formats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/message_entry.h"

namespace zs {
namespace {

class Collected : public TextOutput {
  public:
    void write(std::string_view bytes) override { text += bytes; }
    std::string text;
};

Finding finding(std::uint16_t severity, int code, std::string host_path, std::int32_t line,
                std::string text) {
    Finding f;
    f.severity = severity;
    f.code = code;
    f.host_path = std::move(host_path);
    f.file_name = "UPPER.ZEL";
    f.line = line;
    f.text = std::move(text);
    return f;
}

// One finding of each shape: a warning in a sub-folder, an error whose text
// holds a code page 437 byte and ZEL's % : , characters, an unpositioned
// error, an error at line 0, a fatal one.
std::string formatted(FindingFormat format, bool fatal = false) {
    Collected out;
    auto sink = fmt_new_sink(format, out, "/home/u/proj");
    sink->finding(finding(SEVERITY_WARNING, 101, "s/main.zel", 6, "Local X never used in MAIN:"));
    sink->finding(finding(SEVERITY_ERROR, 7, "/home/u/proj/s/../sub/a b.zel", 3,
                          "Argument 1 in call to CAF\x82%: wrong, really"));
    sink->finding(finding(SEVERITY_ERROR, -10002, "", NO_LINE, "Unknown flag '-x'"));
    sink->finding(finding(SEVERITY_ERROR, -10101, "", 0, "Could not open file 'X.ZEL'"));
    if (fatal)
        sink->finding(finding(SEVERITY_FATAL, -10105, "/elsewhere/m.oll", 2,
                              "Expected \" or < after #include"));
    sink->finish(fatal);
    return out.text;
}

TEST(FindingFormats, Gcc) {
    EXPECT_EQ(formatted(FindingFormat::Gcc, true),
              "s/main.zel:6: warning: Local X never used in MAIN: [ZS101]\n"
              "sub/a b.zel:3: error: Argument 1 in call to CAF\xC3\xA9%: wrong, really [ZS007]\n"
              "zelscan: error: Unknown flag '-x' [ZSF02]\n"
              "zelscan: error: Could not open file 'X.ZEL' [ZSP101]\n"
              "/elsewhere/m.oll:2: error: Expected \" or < after #include [ZSP105]\n");
}

TEST(FindingFormats, JsonLines) {
    EXPECT_EQ(
        formatted(FindingFormat::Json, true),
        R"({"file":"s/main.zel","line":6,"level":"warning","code":"ZS101","message":"Local X never used in MAIN:"})"
        "\n"
        R"({"file":"sub/a b.zel","line":3,"level":"error","code":"ZS007","message":"Argument 1 in call to CAFé%: wrong, really"})"
        "\n"
        R"({"level":"error","code":"ZSF02","message":"Unknown flag '-x'"})"
        "\n"
        R"({"level":"error","code":"ZSP101","message":"Could not open file 'X.ZEL'"})"
        "\n"
        R"({"file":"/elsewhere/m.oll","line":2,"level":"error","code":"ZSP105","message":"Expected \" or < after #include"})"
        "\n");
}

TEST(FindingFormats, GithubEscapesMessagesAndProperties) {
    EXPECT_EQ(formatted(FindingFormat::Github),
              "::warning file=s/main.zel,line=6,title=ZS101::Local X never used in MAIN:\n"
              "::error file=sub/a b.zel,line=3,title=ZS007::Argument 1 in call to "
              "CAF\xC3\xA9%25: wrong, really\n"
              "::error title=ZSF02::Unknown flag '-x'\n"
              "::error title=ZSP101::Could not open file 'X.ZEL'\n");
    Collected out;
    auto sink = fmt_new_sink(FindingFormat::Github, out, "");
    // A text's control bytes are code page 437 characters by then; a file
    // name keeps its bytes and is escaped.
    sink->finding(finding(SEVERITY_WARNING, 101, "a%:,\r\nb.zel", 1, "x\r\ny"));
    EXPECT_EQ(
        out.text,
        "::warning file=a%25%3A%2C%0D%0Ab.zel,line=1,title=ZS101::x\xE2\x99\xAA\xE2\x97\x99y\n");
}

TEST(FindingFormats, SarifNamesAFileByARelativeReferenceOrAFileUri) {
    const char* const cases[][2] = {
        {"s/main.zel", "s/main.zel"},
        {"sub/a b:c.zel", "sub/a%20b%3Ac.zel"},
        {"/elsewhere/m.oll", "file:///elsewhere/m.oll"},
        {"C:/inc/X.INC", "file:///C:/inc/X.INC"},
        {"c:/my src/\xC3\xA9.zel", "file:///c:/my%20src/%C3%A9.zel"},
    };
    for (const auto& [path, uri] : cases) {
        EXPECT_EQ(fmt_uri_of_path(path), uri);
        Collected out;
        auto sink = fmt_new_sink(FindingFormat::Sarif, out, "/ws");
        sink->finding(finding(SEVERITY_ERROR, 5, path, 2, "x"));
        sink->finish(false);
        const nlohmann::json log = nlohmann::json::parse(out.text);
        EXPECT_EQ(log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]
                     ["artifactLocation"]["uri"],
                  uri);
    }
}

TEST(FindingFormats, TextIsTheConsoleLine) {
    EXPECT_EQ(formatted(FindingFormat::Text, true),
              "Warning UPPER.ZEL 6: Local X never used in MAIN:\n"
              "Error UPPER.ZEL 3: Argument 1 in call to CAF\x82%: wrong, really\n"
              "Error: Unknown flag '-x'\n"
              "Error UPPER.ZEL 0: Could not open file 'X.ZEL'\n"
              "Error UPPER.ZEL 2: Expected \" or < after #include\n\n");
}

TEST(FindingFormats, SarifResultsNotificationsAndRules) {
    const nlohmann::json log = nlohmann::json::parse(formatted(FindingFormat::Sarif, true));
    EXPECT_EQ(log["version"], "2.1.0");
    const nlohmann::json& run = log["runs"][0];
    EXPECT_EQ(run["tool"]["driver"]["name"], "zelscan");
    EXPECT_EQ(run["invocations"][0]["executionSuccessful"], false);
    const nlohmann::json& results = run["results"];
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0]["ruleId"], "ZS101");
    EXPECT_EQ(results[0]["level"], "warning");
    EXPECT_EQ(results[0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
              "s/main.zel");
    EXPECT_EQ(results[0]["locations"][0]["physicalLocation"]["region"]["startLine"], 6);
    EXPECT_EQ(results[1]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
              "sub/a%20b.zel");
    EXPECT_EQ(results[1]["message"]["text"], "Argument 1 in call to CAF\xC3\xA9%: wrong, really");
    EXPECT_EQ(results[2]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
              "file:///elsewhere/m.oll");
    const nlohmann::json& notes = run["invocations"][0]["toolExecutionNotifications"];
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]["associatedRule"]["id"], "ZSF02");
    const nlohmann::json& rules = run["tool"]["driver"]["rules"];
    ASSERT_EQ(rules.size(), 5u);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(rules[results[i]["ruleIndex"].get<std::size_t>()]["id"], results[i]["ruleId"]);
    EXPECT_EQ(rules[0]["shortDescription"]["text"], "Local %s never used in procedure %s");
    EXPECT_NE(rules[0]["help"]["text"].get<std::string>().find("REM zelscan: disable=ZS101"),
              std::string::npos);
    EXPECT_EQ(rules[0]["defaultConfiguration"]["level"], "warning");
}

TEST(FindingFormats, SarifIsWrittenWholeEvenWithoutFindings) {
    Collected out;
    fmt_new_sink(FindingFormat::Sarif, out, "")->finish(false);
    const nlohmann::json log = nlohmann::json::parse(out.text);
    EXPECT_EQ(log["runs"][0]["results"].size(), 0u);
    EXPECT_EQ(log["runs"][0]["invocations"][0]["executionSuccessful"], true);
}

TEST(FindingFormats, DisplayPaths) {
    const struct {
        const char* path;
        const char* folder;
        const char* shown;
    } cases[] = {
        {"s/main.zel", "/home/u", "s/main.zel"},
        {"s/main.zel", "", "s/main.zel"},
        {"./s/./main.zel", "", "s/main.zel"},
        {"s/../t/main.zel", "/home/u", "t/main.zel"},
        {"../other/main.zel", "/home/u", "/home/other/main.zel"},
        {"../other/main.zel", "", "../other/main.zel"},
        {"/home/u/S/Main.Zel", "/home/u", "S/Main.Zel"},
        {"/home/u/S/Main.Zel", "/home/u/", "S/Main.Zel"},
        {"/home/user/x.zel", "/home/u", "/home/user/x.zel"},
        {"/x.zel", "/", "x.zel"},
        {"/../x.zel", "", "/x.zel"},
        // A drive is a root as "/" is (the Windows host's paths).
        {"s/main.zel", "Z:/work/case", "s/main.zel"},
        {"Z:/work/case/s/main.zel", "Z:/work/case", "s/main.zel"},
        {"Z:/work/other/x.zel", "Z:/work/case", "Z:/work/other/x.zel"},
        {"../x.zel", "C:/", "x.zel"},
        {"C:/../x.zel", "", "C:/x.zel"},
        {"a-very-long-name-that-no-dos-would-allow/and-more.zel", "",
         "a-very-long-name-that-no-dos-would-allow/and-more.zel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fmt_display_path(c.path, c.folder), c.shown) << c.path << " in " << c.folder;
}

TEST(FindingFormats, Utf8OfCodePage437) {
    EXPECT_EQ(fmt_utf8("plain"), "plain");
    EXPECT_EQ(fmt_utf8("\x82\xB3\x15"), "\xC3\xA9\xE2\x94\x82\xC2\xA7");
    EXPECT_EQ(fmt_utf8("a\tb\x01\x7F"), "a\tb\xE2\x98\xBA\xE2\x8C\x82");
}

TEST(FindingFormats, FormatNames) {
    EXPECT_EQ(fmt_parse_format("sarif"), FindingFormat::Sarif);
    EXPECT_EQ(fmt_parse_format("text"), FindingFormat::Text);
    EXPECT_FALSE(fmt_parse_format("GCC").has_value());
}

}  // namespace
}  // namespace zs
