// The built `zelscan --lsp` over real pipes, with a scripted client: the
// conversation an editor has with it (initialize, open a file with an
// error, its diagnostic, a change that fixes it, the diagnostics cleared,
// definition, references, hover, symbols, call hierarchy), malformed input
// answered with errors, and the exit statuses; standard output carries
// nothing but the protocol's messages, standard error nothing without a
// trace, and the log goes to --log's file. Every wait is limited (20
// seconds), so a server that does not answer fails instead of hanging.
//
//   lsp_protocol --zelscan PATH
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;
using zs::ScratchDir;
using Json = nlohmann::json;

namespace {

std::string zelscan_path;
constexpr auto LIMIT = std::chrono::seconds(20);

std::string uri(const ScratchDir& s, const std::string& name = "") {
    return "file://" + (name.empty() ? s.root.string() : (s.root / name).string());
}

// The server as a child process, its standard streams on pipes (standard
// error into a file).
class Server {
  public:
    Server(const ScratchDir& s, const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        const std::string err = (s.root / "stderr.txt").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(e, 2);
            ::close(in[1]);
            ::close(out[0]);
            if (::chdir(s.root.c_str()) != 0)
                ::_exit(126);
            std::vector<char*> argv = {const_cast<char*>(zelscan_path.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(zelscan_path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~Server() {
        close_input();
        if (from_ >= 0)
            ::close(from_);
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void write_raw(const std::string& bytes) {
        if (to_ >= 0)
            (void)!::write(to_, bytes.data(), bytes.size());
    }
    void send(const Json& m) {
        const std::string body = m.dump();
        write_raw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    int request_async(const std::string& method, const Json& params) {
        const int id = next_id_++;
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        return id;
    }
    Json request(const std::string& method, const Json& params) {
        const Json r = response(request_async(method, params));
        EXPECT_FALSE(r.contains("error")) << method << ": " << r.dump();
        return r.value("result", Json());
    }
    void notify(const std::string& method, const Json& params) {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    Json response(const Json& id) {
        auto m = take([&](const Json& j) { return j.contains("id") && j["id"] == id; });
        EXPECT_TRUE(m) << "no response to " << id;
        return m.value_or(Json());
    }
    Json diagnostics(const std::string& uri) {
        auto m = take([&](const Json& j) {
            return j.value("method", "") == "textDocument/publishDiagnostics" &&
                   j["params"]["uri"] == uri;
        });
        EXPECT_TRUE(m) << "no diagnostics for " << uri;
        return m ? (*m)["params"] : Json();
    }
    void close_input() {
        if (to_ >= 0)
            ::close(to_);
        to_ = -1;
    }
    // The exit status once the server has ended; -1 if it does not.
    int wait() {
        const auto end = std::chrono::steady_clock::now() + LIMIT;
        while (status_ < 0 && std::chrono::steady_clock::now() < end) {
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_)
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            else
                ::usleep(10000);
        }
        return status_;
    }
    // Every byte standard output held that was not a whole message.
    const std::string& stray() const { return stray_; }

  private:
    // The first message that `match` accepts; those before it are kept.
    std::optional<Json> take(const std::function<bool(const Json&)>& match) {
        const auto end = std::chrono::steady_clock::now() + LIMIT;
        for (;;) {
            for (auto it = messages_.begin(); it != messages_.end(); ++it)
                if (match(*it)) {
                    Json found = *it;
                    messages_.erase(it);
                    return found;
                }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !fill(static_cast<int>(left.count())))
                return std::nullopt;
        }
    }
    // Reads what standard output has and cuts out the messages.
    bool fill(int timeout_ms) {
        pollfd p{from_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0)
            return false;
        char buffer[65536];
        const ssize_t n = ::read(from_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        input_.append(buffer, static_cast<std::size_t>(n));
        for (;;) {
            const std::size_t end = input_.find("\r\n\r\n");
            if (end == std::string::npos)
                break;
            const std::string header = input_.substr(0, end);
            if (header.rfind("Content-Length: ", 0) != 0 ||
                header.find("\r\n") != std::string::npos) {
                stray_ += header;
                input_.erase(0, end + 4);
                continue;
            }
            const std::size_t length = std::stoul(header.substr(16));
            if (input_.size() < end + 4 + length)
                break;
            messages_.push_back(Json::parse(input_.substr(end + 4, length)));
            input_.erase(0, end + 4 + length);
        }
        return true;
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    int status_ = -1;
    int next_id_ = 1;
    std::string input_, stray_;
    std::vector<Json> messages_;
};

const char* const MAIN_TEXT =
    "MAIN:\r\nLOCAL K%\r\nGLOBAL G%\r\nK%=ASK%:(1)\r\nSHOW:(K%)\r\nPRINT G%\r\n";
const char* const UTIL_TEXT =
    "PROC ASK%:(N%)\r\n  RETURN N%+G%\r\nENDP\r\n\r\nPROC SHOW:(X%)\r\n  PRINT X%\r\nENDP\r\n";

void add_program(const ScratchDir& s) {
    s.put("P.OLL", "MAIN.ZEL\r\nUTIL.ZEL\r\n");
    s.put("MAIN.ZEL", MAIN_TEXT);
    s.put("UTIL.ZEL", UTIL_TEXT);
}

Json at(const std::string& uri, int line, int character) {
    return {{"textDocument", {{"uri", uri}}},
            {"position", {{"line", line}, {"character", character}}}};
}

std::string where(const Json& location) {
    return fs::path(location["uri"].get<std::string>()).filename().string() + " " +
           std::to_string(location["range"]["start"]["line"].get<int>()) + ":" +
           std::to_string(location["range"]["start"]["character"].get<int>());
}

TEST(LspProtocol, AnEditorsConversationOverPipes) {
    ScratchDir s("zs_lsp_");
    ASSERT_FALSE(s.root.empty());
    add_program(s);
    Server server(s, {"--lsp", "--log=server.log"});
    const std::string main = uri(s, "MAIN.ZEL"), util = uri(s, "UTIL.ZEL");
    const Json init =
        server.request("initialize", {{"processId", ::getpid()},
                                      {"capabilities", Json::object()},
                                      {"workspaceFolders", {{{"uri", uri(s)}, {"name", "ws"}}}}});
    EXPECT_EQ(init["capabilities"]["positionEncoding"], "utf-16");
    server.notify("initialized", Json::object());

    server.notify("textDocument/didOpen", {{"textDocument",
                                            {{"uri", main},
                                             {"languageId", "zel"},
                                             {"version", 1},
                                             {"text", std::string(MAIN_TEXT) + "LOST:\r\n"}}}});
    Json d = server.diagnostics(main);
    if (d.value("version", 0) != 1)
        d = server.diagnostics(main);  // a check of the files on disk came first
    ASSERT_EQ(d["diagnostics"].size(), 1u) << d.dump();
    EXPECT_EQ(d["diagnostics"][0]["code"], "ZS005");
    EXPECT_EQ(d["diagnostics"][0]["range"]["start"]["line"], 6);

    server.notify("textDocument/didChange", {{"textDocument", {{"uri", main}, {"version", 2}}},
                                             {"contentChanges",
                                              {{{"range",
                                                 {{"start", {{"line", 6}, {"character", 0}}},
                                                  {"end", {{"line", 7}, {"character", 0}}}}},
                                                {"text", ""}}}}});
    d = server.diagnostics(main);
    EXPECT_EQ(d["version"], 2);
    EXPECT_EQ(d["diagnostics"], Json::array()) << "cleared";

    const Json definition = server.request("textDocument/definition", at(main, 3, 4));
    ASSERT_EQ(definition.size(), 1u);
    EXPECT_EQ(where(definition[0]), "UTIL.ZEL 0:5");
    Json refs = at(main, 2, 7);
    refs["context"] = {{"includeDeclaration", true}};
    std::vector<std::string> places;
    for (const Json& l : server.request("textDocument/references", refs))
        places.push_back(where(l));
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<std::string>{"MAIN.ZEL 2:7", "MAIN.ZEL 5:6", "UTIL.ZEL 1:12"}));
    EXPECT_NE(server.request("textDocument/hover", at(main, 4, 1))["contents"]["value"]
                  .get<std::string>()
                  .find("SHOW:(X%)"),
              std::string::npos);
    const Json symbols =
        server.request("textDocument/documentSymbol", {{"textDocument", {{"uri", util}}}});
    ASSERT_EQ(symbols.size(), 4u) << "SymbolInformation: two procedures, two parameters";
    EXPECT_EQ(symbols[0]["name"], "ASK%:");
    const Json items = server.request("textDocument/prepareCallHierarchy", at(util, 4, 6));
    ASSERT_EQ(items.size(), 1u);
    const Json in = server.request("callHierarchy/incomingCalls", {{"item", items[0]}});
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0]["from"]["name"], "MAIN:");

    // Malformed input: errors, and the conversation goes on.
    server.write_raw("Content-Length: 9\r\n\r\n{\"a\":tru");
    server.write_raw("e}");
    EXPECT_EQ(server.response(nullptr)["error"]["code"], -32700);
    server.write_raw("Content-Type: text/plain\r\n\r\n");
    EXPECT_EQ(server.response(nullptr)["error"]["code"], -32700);
    EXPECT_EQ(server.response(server.request_async("zel/nothing", Json::object()))["error"]["code"],
              -32601);

    EXPECT_EQ(server.request("shutdown", nullptr), nullptr);
    server.notify("exit", nullptr);
    EXPECT_EQ(server.wait(), 0);
    EXPECT_EQ(server.stray(), "") << "standard output holds messages only";
    EXPECT_EQ(s.get("stderr.txt"), "") << "nothing on standard error without a trace";
    EXPECT_NE(s.get("server.log").find("request shutdown"), std::string::npos);
    EXPECT_EQ(s.get("MAIN.ZEL"), MAIN_TEXT) << "the editor's text stays the editor's";
}

TEST(LspProtocol, TheClientGoingAwayEndsTheServer) {
    ScratchDir s("zs_lsp_");
    ASSERT_FALSE(s.root.empty());
    add_program(s);
    {
        Server server(s, {"--lsp"});
        server.request(
            "initialize",
            {{"capabilities", Json::object()}, {"trace", "messages"}, {"rootUri", uri(s)}});
        server.close_input();
        EXPECT_EQ(server.wait(), 1) << "no shutdown";
        EXPECT_NE(s.get("stderr.txt").find("zelscan: ["), std::string::npos)
            << "the client's trace puts the log on standard error";
    }
    {
        Server server(s, {"--lsp"});
        server.request("initialize", {{"capabilities", Json::object()}});
        server.notify("exit", nullptr);
        EXPECT_EQ(server.wait(), 1) << "exit without shutdown";
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--zelscan")
            zelscan_path = fs::absolute(argv[i + 1]).string();  // the server runs elsewhere
    if (zelscan_path.empty()) {
        std::fprintf(stderr, "usage: lsp_protocol --zelscan PATH\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
