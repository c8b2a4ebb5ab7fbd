// A scripted client of the language server in process: the server runs on
// a thread of its own over an in-memory channel, and the test sends
// messages and waits for what comes back. Every wait has a generous limit
// so that a server that never answers fails the test instead of hanging
// it; no test depends on how fast anything is.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lsp/json_rpc.h"
#include "lsp/server.h"

namespace zs {

/// Both directions of a conversation, in memory.
class MemoryChannel : public Channel {
  public:
    std::size_t read(char* buffer, std::size_t size) override {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !to_server_.empty() || closed_; });
        const std::size_t n = std::min(size, to_server_.size());
        to_server_.copy(buffer, n);
        to_server_.erase(0, n);
        return n;
    }
    bool write(std::string_view bytes) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (gone_)
            return false;
        reader_.feed(bytes);
        RpcFrame frame;
        while (reader_.next(frame))
            from_server_.push_back(frame.error ? nlohmann::json("<bad frame>")
                                               : nlohmann::json::parse(frame.text));
        changed_.notify_all();
        return true;
    }

    /// The client side.
    void send_bytes(std::string_view bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        to_server_ += bytes;
        changed_.notify_all();
    }
    void close_input() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    /// The client stops reading: every later write of the server fails.
    void go_away() {
        std::lock_guard<std::mutex> lock(mutex_);
        gone_ = true;
    }
    /// The first message from the server that `match` accepts, taken out
    /// (those before it stay); none within the limit.
    std::optional<nlohmann::json> take(const std::function<bool(const nlohmann::json&)>& match,
                                       std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<nlohmann::json> found;
        changed_.wait_for(lock, limit, [&] {
            for (auto it = from_server_.begin(); it != from_server_.end(); ++it) {
                if (match(*it)) {
                    found = std::move(*it);
                    from_server_.erase(it);
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    /// Every message from the server not taken yet.
    std::vector<nlohmann::json> rest() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<nlohmann::json> all(from_server_.begin(), from_server_.end());
        from_server_.clear();
        return all;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string to_server_;
    bool closed_ = false;
    bool gone_ = false;
    RpcReader reader_;
    std::deque<nlohmann::json> from_server_;
};

/// The server on its thread and the client's side of it.
class LspSession {
  public:
    using Json = nlohmann::json;

    explicit LspSession(ServerOptions options) : options_(std::move(options)) {
        thread_ = std::thread([this] { status_ = lsp_serve(channel_, options_); });
    }
    ~LspSession() {
        channel_.close_input();
        if (thread_.joinable())
            thread_.join();
    }
    LspSession(const LspSession&) = delete;
    LspSession& operator=(const LspSession&) = delete;

    void send(const Json& message) { channel_.send_bytes(rpc_frame(message.dump())); }
    void notify(const std::string& method, Json params) {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }
    /// Sends a request and gives its id.
    int request_async(const std::string& method, Json params) {
        const int id = next_id_++;
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
        return id;
    }
    /// The response to request `id` (its whole message).
    Json response(const Json& id) {
        auto r = channel_.take([&](const Json& m) {
            return m.is_object() && m.contains("id") && m["id"] == id && !m.contains("method");
        });
        EXPECT_TRUE(r.has_value()) << "no response to request " << id;
        return r.value_or(Json());
    }
    /// Sends a request and gives its result (null after an error).
    Json request(const std::string& method, Json params) {
        const Json r = response(request_async(method, std::move(params)));
        EXPECT_FALSE(r.contains("error")) << method << ": " << r.dump();
        return r.value("result", Json());
    }
    /// The next notification of `method` (for a URI, when given).
    Json notification(const std::string& method, const std::string& uri = "") {
        auto n = channel_.take([&](const Json& m) {
            return m.is_object() && m.value("method", "") == method && !m.contains("id") &&
                   (uri.empty() || m["params"].value("uri", "") == uri);
        });
        EXPECT_TRUE(n.has_value()) << "no " << method << " for '" << uri << "'";
        return n.value_or(Json());
    }
    /// The diagnostics next published for `uri`.
    Json diagnostics(const std::string& uri) {
        return notification("textDocument/publishDiagnostics", uri)["params"];
    }
    void initialize(const std::string& folder_uri, Json capabilities = Json::object()) {
        Json params = {{"processId", nullptr}, {"capabilities", std::move(capabilities)}};
        if (!folder_uri.empty())
            params["workspaceFolders"] = Json::array({{{"uri", folder_uri}, {"name", "ws"}}});
        else
            params["rootUri"] = nullptr;
        request("initialize", params);
        notify("initialized", Json::object());
    }
    void open(const std::string& uri, const std::string& text, int version = 1) {
        notify("textDocument/didOpen",
               {{"textDocument",
                 {{"uri", uri}, {"languageId", "zel"}, {"version", version}, {"text", text}}}});
    }
    void replace(const std::string& uri, const std::string& text, int version) {
        notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                          {"contentChanges", Json::array({{{"text", text}}})}});
    }
    /// Shuts the server down and gives its exit status.
    int finish(bool shutdown = true) {
        if (shutdown)
            request("shutdown", nullptr);
        notify("exit", nullptr);
        thread_.join();
        return status_;
    }
    /// Ends the input without a word and gives the exit status.
    int hang_up() {
        channel_.close_input();
        thread_.join();
        return status_;
    }
    MemoryChannel& channel() { return channel_; }

  private:
    ServerOptions options_;
    MemoryChannel channel_;
    int next_id_ = 1;
    int status_ = -1;
    std::thread thread_;
};

}  // namespace zs
