// The server's conversation and its checks, with a check of its own in
// place of the checker's: each file that the folder's list names is read
// through the host the server gives (the editor's texts over the folder),
// and each line holding "ERR" is error 5 there, each holding "WARN" warning
// 101. A gate can hold checks back, so that edits arrive while one runs.
#include "lsp/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "lsp/json_rpc.h"
#include "lsp_client.h"
#include "platform/fake_host.h"
#include "platform/host.h"

namespace zs {
namespace {

using Json = nlohmann::json;

const char* const FOLDER_URI = "file:///ws";
const char* const MAIN_URI = "file:///ws/MAIN.ZEL";
const char* const OTHER_URI = "file:///ws/OTHER.ZEL";

std::vector<std::string> lines_of(Host& host, const std::string& name) {
    std::vector<std::string> lines;
    auto file = host.open_read(name);
    if (!file)
        return lines;
    char buffer[512];
    while (file->read_line(buffer, sizeof buffer)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Checks held back at the gate until the test lets them through.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    int waiting = 0;
    void pass() {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [&] { return !closed; });
        --waiting;
    }
    void close() {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex);
        closed = false;
        changed.notify_all();
    }
    // True once a check waits at the gate.
    bool reached() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return waiting > 0; });
    }
};

class ServerTest : public ::testing::Test {
  protected:
    ServerTest() {
        fake.folder = "/ws";
        fake.add_file("P.OLL", "MAIN.ZEL\r\nOTHER.ZEL\r\n");
        fake.add_file("MAIN.ZEL", "MAIN:\r\nPRINT 1\r\n");
        fake.add_file("OTHER.ZEL", "OTHER:\r\n");
        options.debounce = std::chrono::milliseconds(0);
        options.folder_host = [this](const std::string& folder) {
            return fake.open_folder(folder);
        };
        options.checker = [this](Host& host, const CheckRequest& request) {
            gate.pass();
            started = std::chrono::steady_clock::now();
            ++checks;
            CheckOutcome outcome;
            args = request.args;
            for (const std::string& name : lines_of(host, "P.OLL")) {
                const std::vector<std::string> lines = lines_of(host, name);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    Finding f;
                    f.file_name = name;
                    f.host_path = name;
                    f.line = static_cast<std::int32_t>(i + 1);
                    if (lines[i].find("ERR") != std::string::npos) {
                        f.code = 5;
                        f.text = "Procedure ERR: does not exist";
                    } else if (lines[i].find("WARN") != std::string::npos) {
                        f.severity = SEVERITY_WARNING;
                        f.code = 101;
                        f.text = "Local WARN never used in procedure MAIN:";
                    } else {
                        continue;
                    }
                    outcome.findings.push_back(f);
                }
            }
            return outcome;
        };
    }

    FakeHost fake;
    ServerOptions options;
    Gate gate;
    std::atomic<int> checks{0};
    std::vector<std::string> args;  // of the last check
    std::chrono::steady_clock::time_point started;
};

Json error_of(const Json& response) {
    return response.value("error", Json::object()).value("code", 0);
}

TEST_F(ServerTest, AnswersEveryMessageAsTheProtocolSays) {
    LspSession lsp(options);
    EXPECT_EQ(error_of(lsp.response(lsp.request_async("textDocument/hover", Json::object()))),
              RPC_SERVER_NOT_INITIALIZED);
    lsp.open(MAIN_URI, "MAIN:\nERR\n");  // dropped: not initialized yet
    const Json init = lsp.request(
        "initialize",
        {{"capabilities", {{"general", {{"positionEncodings", {"utf-32", "utf-8", "utf-16"}}}}}},
         {"workspaceFolders", {{{"uri", FOLDER_URI}, {"name", "ws"}}}}});
    const Json& caps = init["capabilities"];
    EXPECT_EQ(caps["positionEncoding"], "utf-32") << "the client's first choice";
    EXPECT_EQ(caps["textDocumentSync"]["change"], 2);
    for (const char* provider :
         {"definitionProvider", "referencesProvider", "hoverProvider", "documentSymbolProvider",
          "workspaceSymbolProvider", "callHierarchyProvider"})
        EXPECT_EQ(caps[provider], true) << provider;
    EXPECT_EQ(init["serverInfo"]["name"], "zelscan");
    lsp.notify("initialized", Json::object());

    EXPECT_EQ(error_of(lsp.response(lsp.request_async("initialize", Json::object()))),
              RPC_INVALID_REQUEST);
    EXPECT_EQ(error_of(lsp.response(lsp.request_async("zel/unknown", Json::object()))),
              RPC_METHOD_NOT_FOUND);
    EXPECT_EQ(error_of(lsp.response(lsp.request_async("$/unknown", Json::object()))),
              RPC_METHOD_NOT_FOUND);
    lsp.notify("$/unknown", Json::object());
    lsp.notify("textDocument/didOpen", {{"textDocument", 5}});  // passed over
    EXPECT_EQ(error_of(lsp.response(lsp.request_async("textDocument/definition",
                                                      {{"textDocument", {{"uri", MAIN_URI}}}}))),
              RPC_INVALID_PARAMS);
    EXPECT_EQ(error_of(lsp.response(lsp.request_async("textDocument/hover", Json::array()))),
              RPC_INVALID_PARAMS);

    // Bodies that are no request, and frames that are no message.
    struct Bad {
        std::string body;
        Json id;
        int code;
    } bad[] = {
        {"{not json", nullptr, RPC_PARSE_ERROR},
        {"[1,2]", nullptr, RPC_INVALID_REQUEST},
        {R"({"jsonrpc":"1.0","id":7,"method":"shutdown"})", 7, RPC_INVALID_REQUEST},
        {R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})", nullptr, RPC_INVALID_REQUEST},
        {R"({"jsonrpc":"2.0","id":8})", 8, RPC_INVALID_REQUEST},
        {R"({"jsonrpc":"2.0","id":"s","method":3})", "s", RPC_INVALID_REQUEST},
        {R"({"jsonrpc":"2.0","id":10,"method":"workspace/symbol","params":)" +
             std::string(100000, '[') + std::string(100000, ']') + "}",
         nullptr, RPC_PARSE_ERROR},
    };
    for (const Bad& b : bad) {
        lsp.channel().send_bytes(rpc_frame(b.body));
        const Json r = lsp.response(b.id);
        EXPECT_EQ(error_of(r), b.code) << b.body;
        EXPECT_EQ(r["jsonrpc"], "2.0");
    }
    lsp.channel().send_bytes(R"({"jsonrpc":"2.0","id":9,"result":null})");  // no header
    lsp.channel().send_bytes("\r\n\r\n" + rpc_frame(R"({"jsonrpc":"2.0","id":9,"result":null})"));
    EXPECT_EQ(error_of(lsp.response(nullptr)), RPC_PARSE_ERROR) << "a header without a length";
    EXPECT_EQ(lsp.request("workspace/symbol", {{"query", ""}}), Json::array())
        << "and the conversation goes on; a response from the client is passed over";

    EXPECT_EQ(lsp.request("shutdown", nullptr), nullptr);
    EXPECT_EQ(error_of(lsp.response(lsp.request_async("workspace/symbol", Json::object()))),
              RPC_INVALID_REQUEST);
    EXPECT_EQ(lsp.finish(false), 0) << "exit after shutdown";
}

TEST_F(ServerTest, TakesAnInitializeThatLeavesThingsOut) {
    LspSession lsp(options);
    const Json init = lsp.request("initialize", {{"capabilities", nullptr},
                                                 {"trace", nullptr},
                                                 {"rootUri", nullptr},
                                                 {"workspaceFolders", {{{"name", "no uri"}}}}});
    EXPECT_EQ(init["capabilities"]["positionEncoding"], "utf-16");
    EXPECT_EQ(lsp.finish(), 0);
}

TEST_F(ServerTest, EndsWithStatusOneWithoutShutdown) {
    {
        LspSession lsp(options);
        lsp.initialize(FOLDER_URI);
        EXPECT_EQ(lsp.finish(false), 1) << "exit alone";
    }
    {
        LspSession lsp(options);
        lsp.initialize(FOLDER_URI);
        EXPECT_EQ(lsp.hang_up(), 1) << "the input ends";
    }
    {
        LspSession lsp(options);
        lsp.initialize(FOLDER_URI);
        lsp.request("shutdown", nullptr);
        EXPECT_EQ(lsp.hang_up(), 0) << "the input ends after shutdown";
    }
    {
        LspSession lsp(options);
        lsp.initialize(FOLDER_URI);
        lsp.channel().go_away();
        lsp.request_async("workspace/symbol", Json::object());
        EXPECT_EQ(lsp.hang_up(), 1) << "the output fails";
    }
}

TEST_F(ServerTest, DiagnosticsFollowTheEditorsTextForEveryFileOfTheProgram) {
    LspSession lsp(options);
    lsp.initialize(FOLDER_URI);
    lsp.open(MAIN_URI, "MAIN:\r\n\xC3\xA9 ERR\r\n", 1);
    Json main = lsp.diagnostics(MAIN_URI);
    for (int i = 0; i < 2 && main.value("diagnostics", Json::array()).empty(); ++i)
        main = lsp.diagnostics(MAIN_URI);  // the check of the files on disk came first
    EXPECT_EQ(main["version"], 1);
    ASSERT_EQ(main["diagnostics"].size(), 1u);
    const Json& d = main["diagnostics"][0];
    EXPECT_EQ(d["range"], Json::parse(R"({"start":{"line":1,"character":0},
                                          "end":{"line":1,"character":5}})"))
        << "the whole line, in UTF-16 units";
    EXPECT_EQ(d["severity"], 1);
    EXPECT_EQ(d["code"], "ZS005");
    EXPECT_EQ(d["source"], "zelscan");
    EXPECT_EQ(d["message"], "Procedure ERR: does not exist");
    EXPECT_FALSE(d.contains("tags"));
    EXPECT_EQ(args, std::vector<std::string>{"P.OLL"}) << "the folder's one list";

    // A file of the program that is not open, changed on disk and saved.
    fake.add_file("OTHER.ZEL", "OTHER:\r\nWARN\r\n");
    lsp.notify("textDocument/didSave", {{"textDocument", {{"uri", MAIN_URI}}}});
    Json other = lsp.diagnostics(OTHER_URI);
    ASSERT_EQ(other["diagnostics"].size(), 1u);
    EXPECT_FALSE(other.contains("version")) << "a file the editor does not hold";
    EXPECT_EQ(other["diagnostics"][0]["tags"], Json::array({1})) << "a warning of the unused";
    EXPECT_EQ(other["diagnostics"][0]["severity"], 2);
    EXPECT_EQ(lsp.diagnostics(MAIN_URI)["version"], 1) << "every open file of the program";

    // An edit in place that fixes the line, then one that breaks it again.
    lsp.notify("textDocument/didChange", {{"textDocument", {{"uri", MAIN_URI}, {"version", 2}}},
                                          {"contentChanges",
                                           {{{"range",
                                              {{"start", {{"line", 1}, {"character", 2}}},
                                               {"end", {{"line", 1}, {"character", 5}}}}},
                                             {"text", "OK"}}}}});
    main = lsp.diagnostics(MAIN_URI);
    EXPECT_EQ(main["version"], 2);
    EXPECT_EQ(main["diagnostics"], Json::array()) << "cleared";
    lsp.notify("textDocument/didChange", {{"textDocument", {{"uri", MAIN_URI}, {"version", 3}}},
                                          {"contentChanges",
                                           {{{"range",
                                              {{"start", {{"line", 2}, {"character", 0}}},
                                               {"end", {{"line", 2}, {"character", 0}}}}},
                                             {"text", "ERR\n"}}}}});
    main = lsp.diagnostics(MAIN_URI);
    EXPECT_EQ(main["version"], 3);
    ASSERT_EQ(main["diagnostics"].size(), 1u);
    EXPECT_EQ(main["diagnostics"][0]["range"]["start"]["line"], 2);

    // Closed: the file on disk is checked again, and its clean lines clear it.
    lsp.notify("textDocument/didClose", {{"textDocument", {{"uri", MAIN_URI}}}});
    main = lsp.diagnostics(MAIN_URI);
    EXPECT_FALSE(main.contains("version"));
    EXPECT_EQ(main["diagnostics"], Json::array());
    EXPECT_EQ(lsp.finish(), 0);
}

TEST_F(ServerTest, AFolderAtTheRootOfADriveHoldsItsFiles) {
    fake.folder = "C:/";
    LspSession lsp(options);
    lsp.initialize("file:///C:/");
    lsp.open("file:///C:/MAIN.ZEL", "MAIN:\r\nERR\r\n", 1);
    Json main = lsp.diagnostics("file:///C:/MAIN.ZEL");
    for (int i = 0; i < 2 && main.value("diagnostics", Json::array()).empty(); ++i)
        main = lsp.diagnostics("file:///C:/MAIN.ZEL");  // the check of the files on disk came first
    ASSERT_EQ(main["diagnostics"].size(), 1u);
    EXPECT_EQ(args, std::vector<std::string>{"P.OLL"})
        << "the folder's program, not the file alone";
    EXPECT_EQ(lsp.finish(), 0);
}

TEST_F(ServerTest, ANewerEditDropsTheResultOfTheCheckUnderWay) {
    gate.close();
    LspSession lsp(options);
    lsp.initialize(FOLDER_URI);
    ASSERT_TRUE(gate.reached()) << "the first check waits at the gate";
    lsp.open(MAIN_URI, "MAIN:\nERR\n", 1);
    for (int v = 2; v <= 5; ++v)
        lsp.replace(MAIN_URI, "MAIN:\n" + std::string(v < 5 ? "ERR" : "FIXED") + "\n", v);
    // Once this is answered, every edit before it is in.
    lsp.response(lsp.request_async("workspace/symbol", {{"query", ""}}));
    gate.open();
    const Json main = lsp.diagnostics(MAIN_URI);
    EXPECT_EQ(main["version"], 5) << "the first diagnostics are of the last text";
    EXPECT_EQ(main["diagnostics"], Json::array());
    EXPECT_EQ(lsp.finish(), 0);
    EXPECT_EQ(checks.load(), 2) << "the check under way and one for all the edits after it";
    for (const Json& m : lsp.channel().rest())
        EXPECT_NE(m.value("method", ""), "textDocument/publishDiagnostics") << m.dump();
}

// A file outside every folder, closed while its check runs and opened again
// with other text: the check of the program that went is not the new one's.
TEST_F(ServerTest, TheCheckOfADroppedProgramIsNotTakenForItsSuccessors) {
    const char* const loose_uri = "file:///else/X.ZEL";
    fake.add_file("/else/P.OLL", "X.ZEL\r\n");
    gate.close();
    LspSession lsp(options);
    lsp.initialize("");
    lsp.open(loose_uri, "X:\nERR\n", 1);
    ASSERT_TRUE(gate.reached()) << "the check of the first text waits at the gate";
    lsp.notify("textDocument/didClose", {{"textDocument", {{"uri", loose_uri}}}});
    lsp.open(loose_uri, "X:\nFIXED\n", 2);
    lsp.response(lsp.request_async("workspace/symbol", {{"query", ""}}));
    gate.open();
    const Json x = lsp.diagnostics(loose_uri);
    EXPECT_EQ(x["version"], 2);
    EXPECT_EQ(x["diagnostics"], Json::array()) << "the first diagnostics are of the new text";
    EXPECT_EQ(lsp.finish(), 0);
    EXPECT_EQ(checks.load(), 2);
}

TEST_F(ServerTest, ARequestWaitsForTheCheckOfItsDocumentAndMayBeCancelled) {
    LspSession lsp(options);
    lsp.initialize(FOLDER_URI);
    lsp.open(MAIN_URI, "MAIN:\n", 1);
    lsp.diagnostics(MAIN_URI);
    gate.close();
    lsp.replace(MAIN_URI, "MAIN:\nERR\n", 2);
    ASSERT_TRUE(gate.reached());
    const Json where = {{"textDocument", {{"uri", MAIN_URI}}},
                        {"position", {{"line", 0}, {"character", 1}}}};
    const int waits = lsp.request_async("textDocument/documentSymbol", where);
    const int cancelled = lsp.request_async("textDocument/hover", where);
    lsp.notify("$/cancelRequest", {{"id", cancelled}});
    const Json r = lsp.response(cancelled);
    EXPECT_EQ(error_of(r), RPC_REQUEST_CANCELLED) << "answered while the check is held back";
    gate.open();
    const Json symbols = lsp.response(waits);
    EXPECT_EQ(symbols["result"], Json::array()) << "answered once the check is in";
    EXPECT_EQ(lsp.diagnostics(MAIN_URI)["version"], 2);
    lsp.notify("$/cancelRequest", {{"id", waits}});  // answered already: passed over
    EXPECT_EQ(lsp.finish(), 0);
}

TEST_F(ServerTest, EditsPauseBeforeACheck) {
    options.debounce = std::chrono::milliseconds(200);
    LspSession lsp(options);
    lsp.initialize(FOLDER_URI);
    lsp.open(MAIN_URI, "MAIN:\n", 1);
    lsp.diagnostics(MAIN_URI);
    const auto edited = std::chrono::steady_clock::now();
    lsp.replace(MAIN_URI, "MAIN:\nERR\n", 2);
    EXPECT_EQ(lsp.diagnostics(MAIN_URI)["version"], 2);
    EXPECT_GE(started - edited, std::chrono::milliseconds(200));
    EXPECT_EQ(lsp.finish(), 0);
}

TEST_F(ServerTest, LogsToItsFileAndToStandardErrorWhenTheClientTraces) {
    fake.add_file("LOG.TXT", "");
    auto log = fake.open_append("LOG.TXT");
    std::string err;
    options.log_file = log.get();
    options.write_err = [&err](std::string_view text) { err += text; };
    {
        LspSession lsp(options);
        lsp.initialize(FOLDER_URI);
        lsp.request("workspace/symbol", {{"query", "X"}});
        EXPECT_EQ(lsp.finish(), 0);
    }
    const std::string file = fake.file_bytes("LOG.TXT").value_or("");
    EXPECT_NE(file.find("] request workspace/symbol\n"), std::string::npos) << file;
    EXPECT_NE(file.find("] received {\"id\":2,"), std::string::npos) << file;
    EXPECT_EQ(err, "") << "the trace is off";

    options.log_file = nullptr;
    {
        LspSession lsp(options);
        lsp.request("initialize", {{"capabilities", Json::object()}, {"trace", "messages"}});
        lsp.request("workspace/symbol", {{"query", "X"}});
        lsp.notify("$/setTrace", {{"value", "off"}});
        lsp.request("workspace/symbol", {{"query", "Y"}});
        EXPECT_EQ(lsp.finish(), 0);
    }
    EXPECT_NE(err.find("] request workspace/symbol\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("received"), std::string::npos) << "messages, not verbose";
    EXPECT_EQ(err.find("request shutdown"), std::string::npos) << "off again";
}

}  // namespace
}  // namespace zs
