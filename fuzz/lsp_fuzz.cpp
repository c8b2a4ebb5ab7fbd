// Arbitrary bytes as the input of the language server, in process over an
// in-memory channel, after a well-formed start: initialize with a workspace
// folder of a small program on the in-memory host, initialized, and an open
// document. The bytes may be messages of any kind, framed well or not
// (fuzz/lsp.dict gives the framing and the methods); then the input ends.
// Every check is a whole run with the real checker. The server must end by
// itself once the input ends, with status 0 or 1, and what it wrote must be
// whole messages only, each a JSON object of JSON-RPC 2.0 that answers (with
// a result or an error) or notifies; the host must hold no heap block.
// Run for example:
//   build-fuzz/fuzz/lsp_fuzz -dict=fuzz/lsp.dict -timeout=10 -max_total_time=300 CORPUS
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "driver/language_server.h"
#include "lsp/json_rpc.h"
#include "lsp/server.h"
#include "platform/fake_host.h"

namespace {

using Json = nlohmann::json;

// The input given at once, then its end; everything written kept.
class Channel : public zs::Channel {
  public:
    explicit Channel(std::string input) : input_(std::move(input)) {}
    std::size_t read(char* buffer, std::size_t size) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t n = std::min(size, input_.size() - at_);
        input_.copy(buffer, n, at_);
        at_ += n;
        return n;
    }
    bool write(std::string_view bytes) override {
        std::lock_guard<std::mutex> lock(mutex_);
        output_ += bytes;
        return true;
    }
    const std::string& output() const { return output_; }

  private:
    std::mutex mutex_;
    std::string input_;
    std::size_t at_ = 0;
    std::string output_;
};

std::string frame(const Json& m) {
    return zs::rpc_frame(m.dump());
}

[[noreturn]] void fail(const char* what, const std::string& output) {
    std::fprintf(stderr, "lsp_fuzz: %s\n%s\n", what, output.substr(0, 4000).c_str());
    std::abort();
}

// Every byte written must belong to a whole message that the protocol
// allows the server to send.
void check_output(const std::string& output) {
    zs::RpcReader reader;
    reader.feed(output);
    std::size_t framed = 0;
    zs::RpcFrame f;
    while (reader.next(f)) {
        if (f.error)
            fail("a bad frame written", output);
        framed += zs::rpc_frame(f.text).size();
        const Json m = Json::parse(f.text, nullptr, false);
        if (!m.is_object() || m.value("jsonrpc", "") != "2.0")
            fail("a message that is no JSON-RPC 2.0 object", output);
        const bool response = m.contains("id") && (m.contains("result") != m.contains("error")) &&
                              !m.contains("method");
        const bool notification =
            m.contains("method") && !m.contains("id") && m["method"].is_string();
        if (!response && !notification)
            fail("a message that neither answers nor notifies", output);
        if (m.contains("error") && !m["error"]["code"].is_number_integer())
            fail("an error without a code", output);
    }
    if (framed != output.size())
        fail("bytes outside whole messages", output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zs::FakeHost fake;
    fake.folder = "/ws";
    fake.add_file("P.OLL", "MAIN.ZEL\r\nSUB.ZEL\r\n");
    fake.add_file("MAIN.ZEL", "MAIN:\r\nGLOBAL G%\r\nSUB:(1)\r\n");
    fake.add_file("SUB.ZEL", "SUB:(N%)\r\nPRINT N%+G%\r\n");
    std::string input =
        frame({{"jsonrpc", "2.0"},
               {"id", 0},
               {"method", "initialize"},
               {"params",
                {{"capabilities",
                  {{"textDocument",
                    {{"hover", {{"contentFormat", {"markdown"}}}},
                     {"documentSymbol", {{"hierarchicalDocumentSymbolSupport", true}}}}}}},
                 {"workspaceFolders", {{{"uri", "file:///ws"}, {"name", "ws"}}}}}}}) +
        frame({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}}) +
        frame({{"jsonrpc", "2.0"},
               {"method", "textDocument/didOpen"},
               {"params",
                {{"textDocument",
                  {{"uri", "file:///ws/MAIN.ZEL"},
                   {"languageId", "zel"},
                   {"version", 1},
                   {"text", "MAIN:\nGLOBAL G%\nSUB:(1)\nLOST:\n"}}}}}});
    input.append(reinterpret_cast<const char*>(data), size);
    Channel channel(std::move(input));
    zs::ServerOptions options;
    options.checker = zs::drv_check;
    options.debounce = std::chrono::milliseconds(0);
    options.folder_host = [&fake](const std::string& folder) { return fake.open_folder(folder); };
    const int status = zs::lsp_serve(channel, options);
    if (status != 0 && status != 1)
        fail("an exit status other than 0 and 1", channel.output());
    check_output(channel.output());
    if (fake.live_blocks() != 0)
        fail("heap blocks left", channel.output());
    return 0;
}
