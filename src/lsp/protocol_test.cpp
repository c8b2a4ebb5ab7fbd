// The diagnostics of a check as the protocol has them: whole lines in the
// client's units, severity, code, source and the tag of the unused; the
// messages without a position on the list's first line, or left for a
// window message.
#include "lsp/protocol.h"

#include <gtest/gtest.h>

namespace zs {
namespace {

Finding finding(std::uint16_t severity, int code, const char* host_path, std::int32_t line,
                const char* text) {
    Finding f;
    f.severity = severity;
    f.code = code;
    f.file_name = host_path;
    f.host_path = host_path;
    f.line = line;
    f.text = text;
    return f;
}

TEST(Protocol, DiagnosticsStandOnWholeLines) {
    CheckedProgram program("/ws");
    program.add_file("MAIN.ZEL", std::make_shared<const std::string>("MAIN:\nX$=\"\xB3\xC4\"\n"));
    program.add_file("P.OLL", std::make_shared<const std::string>("MAIN.ZEL\n"));
    program.findings = {
        finding(SEVERITY_ERROR, 21, "MAIN.ZEL", 2, "Missing \" in \xB3"),
        finding(SEVERITY_WARNING, 101, "MAIN.ZEL", 2, "Local X never used in procedure MAIN:"),
        finding(SEVERITY_WARNING, 108, "MAIN.ZEL", 1, "X is a keyword in other ZEL versions"),
        finding(SEVERITY_ERROR, 1, "GONE.ZEL", 4, "Could not open file 'Y'"),
        finding(SEVERITY_ERROR, 10, "", NO_LINE, "Starting procedure NOPE: not found"),
    };
    const std::map<std::string, std::string> uris = {{"/ws/MAIN.ZEL", "file:///ws/main%2EZEL"}};
    const Renderer r(PositionEncoding::Utf16, uris);
    std::vector<const Finding*> unplaced;
    std::map<std::string, Json> by_file = r.diagnostics(program, unplaced);
    ASSERT_EQ(unplaced.size(), 1u) << "no file for the unpositioned: a window message";
    EXPECT_EQ(unplaced[0]->code, 10);
    ASSERT_EQ(by_file["/ws/MAIN.ZEL"].size(), 3u);
    const Json& first = by_file["/ws/MAIN.ZEL"][0];
    EXPECT_EQ(first, Json::parse(R"({"range":{"start":{"line":1,"character":0},
                                              "end":{"line":1,"character":7}},
                                     "severity":1,"code":"ZS021","source":"zelscan",
                                     "message":"Missing \" in \u2502"})"));
    EXPECT_EQ(by_file["/ws/MAIN.ZEL"][1]["tags"], Json::array({TAG_UNNECESSARY}));
    EXPECT_EQ(by_file["/ws/MAIN.ZEL"][1]["severity"], 2);
    EXPECT_FALSE(by_file["/ws/MAIN.ZEL"][2].contains("tags"));
    EXPECT_EQ(by_file["/ws/GONE.ZEL"][0]["range"]["end"],
              Json::parse(R"({"line":4,"character":0})"))
        << "a file the check holds no text of: up to the next line";
    EXPECT_EQ(r.uri("/ws/MAIN.ZEL"), "file:///ws/main%2EZEL") << "the client's own URI";
    EXPECT_EQ(r.uri("/ws/P.OLL"), "file:///ws/P.OLL");

    program.unpositioned_file = "/ws/P.OLL";
    unplaced.clear();
    by_file = r.diagnostics(program, unplaced);
    ASSERT_EQ(by_file["/ws/P.OLL"].size(), 1u);
    EXPECT_EQ(by_file["/ws/P.OLL"][0]["range"]["end"]["character"], 8);
    EXPECT_TRUE(unplaced.empty()) << "on the list's first line";
    for (int code : {101, 102, 103, 105, 109})
        EXPECT_TRUE(lsp_is_unnecessary(code)) << code;
    for (int code : {104, 106, 107, 108, 110, 111, 5})
        EXPECT_FALSE(lsp_is_unnecessary(code)) << code;
}

}  // namespace
}  // namespace zs
