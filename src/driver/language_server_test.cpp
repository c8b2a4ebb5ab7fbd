// The language server with the real checker, in process on the in-memory
// host: a scripted client opens a file of a program with an error, sees
// the diagnostics, fixes it and sees them cleared (also in a file it does
// not hold), and navigates the model; the project of a folder, the
// starting procedures worked out, a fatal message, messages without a
// position, a file checked alone; and `zelscan --lsp` itself on the
// standard streams.
#include "driver/language_server.h"

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "driver/session.h"
#include "lsp_client.h"
#include "platform/fake_host.h"

namespace zs {
namespace {

using Json = nlohmann::json;

const char* const FOLDER = "file:///ws";
const char* const MAIN = "file:///ws/MAIN.ZEL";
const char* const UTIL = "file:///ws/UTIL.ZEL";

const char* const MAIN_TEXT =
    "MAIN:\r\n"               // 0
    "LOCAL K%\r\n"            // 1
    "GLOBAL G%,NAME$(8)\r\n"  // 2
    "K%=ASK%:(1)\r\n"         // 3
    "SHOW:(K%)\r\n"           // 4
    "NAME$=\"SHOW\"\r\n"      // 5
    "@(NAME$):(G%)\r\n";      // 6
const char* const UTIL_TEXT =
    "PROC ASK%:(N%)\r\n"    // 0
    "  RETURN N%+G%\r\n"    // 1
    "ENDP\r\n"              // 2
    "\r\n"                  // 3
    "PROC SHOW:(X%)\r\n"    // 4
    "  PRINT X%,NAME$\r\n"  // 5
    "ENDP\r\n"              // 6
    "\r\n"                  // 7
    "PROC OLD:\r\n"         // 8
    "  LOCAL UNUSED%\r\n"   // 9
    "ENDP\r\n";             // 10

class LanguageServer : public ::testing::Test {
  protected:
    LanguageServer() {
        fake.folder = "/ws";
        fake.add_file("P.OLL", "MAIN.ZEL\r\nUTIL.ZEL\r\n");
        fake.add_file("MAIN.ZEL", std::string(MAIN_TEXT) + "LOST:\r\n");
        fake.add_file("UTIL.ZEL", UTIL_TEXT);
        options.checker = drv_check;
        options.debounce = std::chrono::milliseconds(0);
        options.folder_host = [this](const std::string& folder) {
            return fake.open_folder(folder);
        };
    }
    static Json at(const char* uri, int line, int character) {
        return {{"textDocument", {{"uri", uri}}},
                {"position", {{"line", line}, {"character", character}}}};
    }
    // A location as "URI LINE:FROM-TO".
    static std::string where(const Json& location) {
        const Json& r = location["range"];
        return location["uri"].get<std::string>() + " " +
               std::to_string(r["start"]["line"].get<int>()) + ":" +
               std::to_string(r["start"]["character"].get<int>()) + "-" +
               std::to_string(r["end"]["character"].get<int>());
    }
    // The diagnostics of `uri` at `version`: the check of the files on disk
    // at the start may publish the file before the editor's text is in.
    static Json diagnostics_at(LspSession& lsp, const char* uri, int version) {
        Json d = lsp.diagnostics(uri);
        for (int i = 0; i < 2 && d.value("version", -1) != version; ++i)
            d = lsp.diagnostics(uri);
        return d;
    }
    static std::vector<std::string> places(const Json& locations) {
        std::vector<std::string> out;
        for (const Json& l : locations)
            out.push_back(where(l));
        std::sort(out.begin(), out.end());
        return out;
    }

    FakeHost fake;
    ServerOptions options;
};

using Places = std::vector<std::string>;

TEST_F(LanguageServer, DiagnosticsFollowTheEditAndNavigationReadsTheModel) {
    LspSession lsp(options);
    lsp.initialize(FOLDER, {{"textDocument",
                             {{"hover", {{"contentFormat", {"markdown", "plaintext"}}}},
                              {"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}}});
    lsp.open(MAIN, std::string(MAIN_TEXT) + "LOST:\r\n", 1);
    Json main = diagnostics_at(lsp, MAIN, 1);
    ASSERT_EQ(main["diagnostics"].size(), 1u) << main.dump();
    EXPECT_EQ(main["version"], 1);
    EXPECT_EQ(main["diagnostics"][0]["message"], "Procedure LOST: does not exist");
    EXPECT_EQ(main["diagnostics"][0]["code"], "ZS005");
    EXPECT_EQ(main["diagnostics"][0]["range"]["start"]["line"], 7);
    EXPECT_EQ(main["diagnostics"][0]["range"]["end"]["character"], 5);

    lsp.replace(MAIN, MAIN_TEXT, 2);
    main = lsp.diagnostics(MAIN);
    EXPECT_EQ(main["version"], 2);
    EXPECT_EQ(main["diagnostics"], Json::array()) << "cleared";
    const Json util = lsp.diagnostics(UTIL);
    ASSERT_EQ(util["diagnostics"].size(), 1u) << "a file the editor does not hold";
    EXPECT_EQ(util["diagnostics"][0]["message"], "Local UNUSED% never used in procedure OLD:");
    EXPECT_EQ(util["diagnostics"][0]["tags"], Json::array({1}));
    EXPECT_EQ(util["diagnostics"][0]["range"]["start"]["line"], 10) << "at the end of its body";

    // Definitions: a call, a global, a string naming a procedure, a parameter.
    EXPECT_EQ(places(lsp.request("textDocument/definition", at(MAIN, 3, 5))),
              Places{"file:///ws/UTIL.ZEL 0:5-10"});
    EXPECT_EQ(places(lsp.request("textDocument/definition", at(UTIL, 1, 13))),
              Places{"file:///ws/MAIN.ZEL 2:7-9"});
    EXPECT_EQ(places(lsp.request("textDocument/definition", at(MAIN, 5, 8))),
              Places{"file:///ws/UTIL.ZEL 4:5-10"});
    EXPECT_EQ(places(lsp.request("textDocument/definition", at(UTIL, 1, 10))),
              Places{"file:///ws/UTIL.ZEL 0:11-13"});
    EXPECT_EQ(lsp.request("textDocument/definition", at(UTIL, 1, 4)), nullptr) << "RETURN";

    // References: every call of a procedure; every use of a global.
    Json context = at(UTIL, 4, 6);
    context["context"] = {{"includeDeclaration", true}};
    EXPECT_EQ(places(lsp.request("textDocument/references", context)),
              (Places{"file:///ws/MAIN.ZEL 4:0-5", "file:///ws/UTIL.ZEL 4:5-10"}));
    context = at(MAIN, 2, 8);
    context["context"] = {{"includeDeclaration", false}};
    EXPECT_EQ(places(lsp.request("textDocument/references", context)),
              (Places{"file:///ws/MAIN.ZEL 6:10-12", "file:///ws/UTIL.ZEL 1:12-14"}));
    context = at(MAIN, 1, 6);
    context["context"] = {{"includeDeclaration", true}};
    EXPECT_EQ(places(lsp.request("textDocument/references", context)),
              (Places{"file:///ws/MAIN.ZEL 1:6-8", "file:///ws/MAIN.ZEL 3:0-2",
                      "file:///ws/MAIN.ZEL 4:6-8"}));

    // Hover: a procedure's header, where it is declared, how often called.
    const Json hover = lsp.request("textDocument/hover", at(MAIN, 3, 6));
    EXPECT_EQ(hover["contents"]["kind"], "markdown");
    EXPECT_EQ(hover["contents"]["value"],
              "```zel\nASK%:(N%)\n```\n\nProcedure, result integer; parameters `N%` integer.\n\n"
              "Declared in `UTIL.ZEL` line 1; called once.\n");
    EXPECT_EQ(lsp.request("textDocument/hover", at(MAIN, 3, 1))["contents"]["value"],
              "```zel\nK%\n```\n\nLocal of `MAIN:`, integer, declared in `MAIN.ZEL` line 2.\n");
    EXPECT_NE(lsp.request("textDocument/hover", at(MAIN, 0, 1))["contents"]["value"]
                  .get<std::string>()
                  .find("A starting procedure."),
              std::string::npos)
        << "nothing calls MAIN:";

    // Symbols: the procedures of a module from PROC to ENDP, with their
    // parameters and locals; the procedures of the program.
    const Json symbols =
        lsp.request("textDocument/documentSymbol", {{"textDocument", {{"uri", UTIL}}}});
    std::vector<std::string> outline;
    for (const Json& s : symbols) {
        std::string entry = s["name"].get<std::string>() + " " +
                            std::to_string(s["range"]["start"]["line"].get<int>()) + "-" +
                            std::to_string(s["range"]["end"]["line"].get<int>());
        for (const Json& c : s["children"])
            entry += " " + c["name"].get<std::string>();
        outline.push_back(entry);
    }
    EXPECT_EQ(outline,
              (std::vector<std::string>{"ASK%: 0-2 N%", "SHOW: 4-6 X%", "OLD: 8-10 UNUSED%"}));
    std::vector<std::string> names;
    for (const Json& s : lsp.request("workspace/symbol", {{"query", "s"}}))
        names.push_back(s["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"ASK%:", "SHOW:"}));

    // Call hierarchy, both ways.
    const Json items = lsp.request("textDocument/prepareCallHierarchy", at(MAIN, 4, 2));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["name"], "SHOW:");
    const Json in = lsp.request("callHierarchy/incomingCalls", {{"item", items[0]}});
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0]["from"]["name"], "MAIN:");
    EXPECT_EQ(in[0]["fromRanges"][0]["start"]["line"], 4);
    const Json main_item = lsp.request("textDocument/prepareCallHierarchy", at(MAIN, 0, 0))[0];
    std::vector<std::string> callees;
    for (const Json& c : lsp.request("callHierarchy/outgoingCalls", {{"item", main_item}}))
        callees.push_back(c["to"]["name"]);
    EXPECT_EQ(callees, (std::vector<std::string>{"ASK%:", "SHOW:"}));
    EXPECT_EQ(lsp.finish(), 0);
}

TEST_F(LanguageServer, AFatalMessageIsADiagnosticAndTheServerGoesOn) {
    LspSession lsp(options);
    lsp.initialize(FOLDER);
    lsp.open(MAIN, std::string(MAIN_TEXT) + "/* never closed\r\n", 1);
    const Json main = diagnostics_at(lsp, MAIN, 1);
    ASSERT_EQ(main["diagnostics"].size(), 1u) << main.dump();
    EXPECT_EQ(main["diagnostics"][0]["code"], "ZSP100");
    EXPECT_EQ(main["diagnostics"][0]["severity"], 1);
    lsp.replace(MAIN, MAIN_TEXT, 2);
    EXPECT_EQ(lsp.diagnostics(MAIN)["diagnostics"], Json::array());
    EXPECT_EQ(places(lsp.request("textDocument/definition", at(MAIN, 3, 5))),
              Places{"file:///ws/UTIL.ZEL 0:5-10"});
    EXPECT_EQ(lsp.finish(), 0);
}

// zelscan.args makes the program: its starting procedure, so OLD: is now
// never called; a message without a position stands on the list's first
// line; the long options that would write elsewhere are left out, and the
// user told.
TEST_F(LanguageServer, AnArgumentsFileMakesTheProgram) {
    fake.add_file("MAIN.ZEL", MAIN_TEXT);
    fake.add_file("zelscan.args", "# the program\r\nP\r\n-rMAIN\r\n-rNOPE\r\n--format=gcc\r\n");
    LspSession lsp(options);
    lsp.initialize(FOLDER);
    const Json list = lsp.diagnostics("file:///ws/P.OLL");
    ASSERT_EQ(list["diagnostics"].size(), 1u) << list.dump();
    EXPECT_EQ(list["diagnostics"][0]["message"], "Starting procedure NOPE: not found");
    EXPECT_EQ(list["diagnostics"][0]["range"]["start"]["line"], 0);
    const Json message = lsp.notification("window/showMessage")["params"];
    EXPECT_EQ(message["message"],
              "zelscan: /ws/zelscan.args: the editor's checks leave out --format=gcc");
    EXPECT_EQ(lsp.finish(), 0);
}

TEST_F(LanguageServer, TheStartingProceduresAreThoseNothingCalls) {
    fake.add_file("MAIN.ZEL", MAIN_TEXT);
    fake.add_file("UTIL.ZEL",
                  std::string(UTIL_TEXT) + "PROC SELF:\r\n  SELF:\r\nENDP\r\n" +
                      "PROC LOOPA:\r\n  LOOPB:\r\nENDP\r\nPROC LOOPB:\r\n  LOOPA:\r\nENDP\r\n");
    LspSession lsp(options);
    lsp.initialize(FOLDER);
    const Json util = lsp.diagnostics(UTIL);
    std::vector<std::string> messages;
    for (const Json& d : util["diagnostics"])
        messages.push_back(d["message"]);
    EXPECT_EQ(messages, (std::vector<std::string>{"Local UNUSED% never used in procedure OLD:",
                                                  "Procedure LOOPB: declared but never reached",
                                                  "Procedure LOOPA: declared but never reached"}))
        << "a procedure called only by itself starts; a cycle nothing calls is never reached";
    EXPECT_EQ(lsp.finish(), 0);
}

TEST_F(LanguageServer, ASourceInNoProgramIsCheckedAlone) {
    fake.add_file("/elsewhere/ALONE.ZEL", "ALONE:\r\nLOCAL Q\r\n");
    fake.add_file("/two/A.OLL", "");
    fake.add_file("/two/B.OLL", "");
    LspSession lsp(options);
    lsp.request("initialize", {{"capabilities", Json::object()},
                               {"workspaceFolders", {{{"uri", "file:///two"}, {"name", "two"}}}}});
    lsp.notify("initialized", Json::object());
    EXPECT_EQ(lsp.notification("window/showMessage")["params"]["message"],
              "zelscan: /two: 2 lists (A.OLL, B.OLL) and no zelscan.args to choose one; its "
              "files are checked alone");
    lsp.open("file:///elsewhere/ALONE.ZEL", "ALONE:\r\nLOCAL Q\r\n", 1);
    const Json alone = lsp.diagnostics("file:///elsewhere/ALONE.ZEL");
    ASSERT_EQ(alone["diagnostics"].size(), 1u) << alone.dump();
    EXPECT_EQ(alone["diagnostics"][0]["message"], "Local Q never used in procedure ALONE:");
    lsp.open("file:///two/T.ZEL", "T:\r\nPRINT Z%\r\n", 1);
    const Json t = lsp.diagnostics("file:///two/T.ZEL");
    ASSERT_EQ(t["diagnostics"].size(), 1u) << t.dump();
    EXPECT_EQ(t["diagnostics"][0]["message"], "Global Z% does not exist");
    lsp.notify("textDocument/didClose", {{"textDocument", {{"uri", "file:///two/T.ZEL"}}}});
    EXPECT_EQ(lsp.diagnostics("file:///two/T.ZEL")["diagnostics"], Json::array())
        << "closed, it is checked no more";
    EXPECT_EQ(lsp.finish(), 0);
}

// A file checked alone has no list: a message without a position is a
// window message, shown once while it stays the same.
TEST_F(LanguageServer, AMessageWithoutAPlaceIsAWindowMessage) {
    fake.env["ZS"] = "-q";
    LspSession lsp(options);
    lsp.initialize("");
    lsp.open("file:///elsewhere/ALONE.ZEL", "ALONE:\r\n", 1);
    const Json message = lsp.notification("window/showMessage")["params"];
    EXPECT_EQ(message["type"], 1);
    EXPECT_EQ(message["message"], "zelscan: Unknown flag '-q' [ZSF02]");
    EXPECT_EQ(lsp.diagnostics("file:///elsewhere/ALONE.ZEL")["diagnostics"], Json::array())
        << "a file checked alone is published even when its check could not read it";
    lsp.replace("file:///elsewhere/ALONE.ZEL", "ALONE:\r\nPRINT 1\r\n", 2);
    EXPECT_EQ(lsp.diagnostics("file:///elsewhere/ALONE.ZEL")["version"], 2);
    EXPECT_EQ(lsp.finish(), 0);
    for (const Json& m : lsp.channel().rest())
        EXPECT_NE(m.value("method", ""), "window/showMessage") << "told once";
}

// The server on the standard streams: a whole conversation from standard
// input, and the options it refuses.
TEST(LanguageServerRun, ServesTheStandardStreams) {
    FakeHost fake;
    fake.folder = "/ws";
    const std::string init =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
    const std::string down = R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})";
    const std::string exit = R"({"jsonrpc":"2.0","method":"exit"})";
    fake.in = rpc_frame(init) + rpc_frame(down) + rpc_frame(exit);
    const char* argv[] = {"zelscan", "--lsp", "--log=server.log"};
    {
        Session session(fake);
        EXPECT_EQ(drv_run(session, 3, argv), 0);
    }
    EXPECT_EQ(fake.out.substr(0, 16), "Content-Length: ");
    EXPECT_NE(fake.out.find(R"({"id":2,"jsonrpc":"2.0","result":null})"), std::string::npos);
    EXPECT_EQ(fake.err, "");
    EXPECT_NE(fake.file_bytes("server.log").value_or("").find("request shutdown"),
              std::string::npos);

    fake.out.clear();
    fake.in = rpc_frame(init);
    {
        Session session(fake);
        EXPECT_EQ(drv_run(session, 2, argv), 1) << "the input ends without shutdown";
    }
    struct Refused {
        std::vector<const char*> argv;
        const char* err;
    } refused[] = {
        {{"zelscan", "--lsp", "PROG"}, "zelscan: Flag '--lsp' takes no other flag than '--log'\n"},
        {{"zelscan", "--lsp", "--format=gcc"},
         "zelscan: Flag '--lsp' takes no other flag than '--log'\n"},
        {{"zelscan", "--log=x", "PROG"}, "zelscan: Flag '--log' is given without '--lsp'\n"},
        {{"zelscan", "--lsp", "--log=NO\\x.log"}, "zelscan: Could not open file 'NO\\x.log'\n"},
    };
    for (const Refused& r : refused) {
        fake.err.clear();
        Session session(fake);
        EXPECT_EQ(drv_run(session, static_cast<int>(r.argv.size()), r.argv.data()), 2);
        EXPECT_EQ(fake.err, r.err);
    }
}

}  // namespace
}  // namespace zs
