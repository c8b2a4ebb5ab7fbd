// Message framing: whole bodies out of pieces of any size, and a bad header
// block reported and passed over without losing the messages after it.
#include "lsp/json_rpc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zs {
namespace {

// Every frame of `input` fed in pieces of `piece` bytes, errors marked "!".
std::vector<std::string> frames_of(const std::string& input, std::size_t piece) {
    RpcReader reader;
    std::vector<std::string> out;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        reader.feed(std::string_view(input).substr(at, piece));
        RpcFrame f;
        while (reader.next(f))
            out.push_back(f.error ? "!" + f.text : f.text);
    }
    return out;
}

using Frames = std::vector<std::string>;

TEST(RpcReader, CutsBodiesOutOfPiecesOfAnySize) {
    const std::string input = rpc_frame("{\"a\":1}") +
                              "content-length: 2\r\nContent-Type: application/"
                              "vscode-jsonrpc; charset=utf-8\r\n\r\n{}" +
                              "\r\n" + "Content-Length:3\n\n[1]" + rpc_frame("");
    for (std::size_t piece : {1u, 2u, 7u, 1000u})
        EXPECT_EQ(frames_of(input, piece), (Frames{"{\"a\":1}", "{}", "[1]", ""})) << piece;
    EXPECT_EQ(rpc_frame("{}"), "Content-Length: 2\r\n\r\n{}");
}

TEST(RpcReader, ABadHeaderBlockIsAnErrorAndReadingGoesOn) {
    const std::string after = rpc_frame("{\"ok\":true}");
    struct Case {
        std::string input;
        Frames frames;
    } cases[] = {
        {"X-Other: 1\r\n\r\n" + after, {"!Header without Content-Length", "{\"ok\":true}"}},
        {"Content-Length: 1x\r\n\r\n" + after,
         {"!Content-Length is no number: '1x'", "{\"ok\":true}"}},
        {"Content-Length: -1\r\n\r\n" + after,
         {"!Content-Length is no number: '-1'", "{\"ok\":true}"}},
        {"Content-Length: 99999999999999999999\r\n\r\n" + after,
         {"!Content-Length is no number: '99999999999999999999'", "{\"ok\":true}"}},
        {"no colon\r\nContent-Length: 4\r\n\r\nbody" + after,
         {"!Header line without a name", "{\"ok\":true}"}},
        {"Content-Length: " + std::to_string(RPC_MAX_BODY + 1) + "\r\n\r\n" +
             std::string(RPC_MAX_BODY + 1, 'x') + after,
         {"!Message of " + std::to_string(RPC_MAX_BODY + 1) + " bytes is too large",
          "{\"ok\":true}"}},
        {std::string(RPC_MAX_HEADER_LINE + 10, 'h') + "\r\n\r\n" + after,
         {"!Header line too long", "{\"ok\":true}"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frames_of(c.input, 4096), c.frames) << c.input.substr(0, 40);
}

TEST(RpcReader, AnUnfinishedMessageWaitsForTheRest) {
    RpcReader reader;
    reader.feed("Content-Length: 10\r\n\r\n12345");
    RpcFrame f;
    EXPECT_FALSE(reader.next(f));
    reader.feed("67890Content-Le");
    ASSERT_TRUE(reader.next(f));
    EXPECT_EQ(f.text, "1234567890");
    EXPECT_FALSE(reader.next(f));
}

}  // namespace
}  // namespace zs
