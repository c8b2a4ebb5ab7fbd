// JSON-RPC 2.0 messages as the Language Server Protocol frames them: each a
// header block of "Name: value" lines ended by an empty line, of which
// Content-Length (the size of the body in bytes) is required, then the
// body, a JSON text in UTF-8. The reader is fed whatever the input gives,
// in pieces of any size, and hands out whole bodies. A header block that
// cannot be read (no Content-Length, a length that is no number or larger
// than a message may be, a header line without end) becomes an error in
// the stream; the reader then goes on with the next block, passing over the
// body of an oversized message by its length, so that one bad message does
// not end the conversation.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace zs {

/// The error codes of JSON-RPC and of the protocol.
inline constexpr int RPC_PARSE_ERROR = -32700;
inline constexpr int RPC_INVALID_REQUEST = -32600;
inline constexpr int RPC_METHOD_NOT_FOUND = -32601;
inline constexpr int RPC_INVALID_PARAMS = -32602;
inline constexpr int RPC_INTERNAL_ERROR = -32603;
inline constexpr int RPC_SERVER_NOT_INITIALIZED = -32002;
inline constexpr int RPC_REQUEST_FAILED = -32803;
inline constexpr int RPC_REQUEST_CANCELLED = -32800;

/// Largest body taken (a larger one is passed over as an error).
inline constexpr std::size_t RPC_MAX_BODY = 64u << 20;
/// Longest header line read.
inline constexpr std::size_t RPC_MAX_HEADER_LINE = 8192;
/// Deepest nesting of arrays and objects taken in a body (the protocol's
/// messages nest a few levels; handling a value walks it recursively).
inline constexpr int RPC_MAX_DEPTH = 256;

/// A body, or a framing error with its text.
struct RpcFrame {
    bool error = false;
    std::string text;
};

/// Cuts the input into message bodies.
class RpcReader {
  public:
    /// Takes the next piece of the input.
    void feed(std::string_view bytes);
    /// Takes out the next frame; false when none is complete yet.
    bool next(RpcFrame& frame);

  private:
    void parse();
    void header_line(std::string_view line);
    void end_header_block();

    std::string buffer_;
    std::size_t pos_ = 0;
    // The header block being read: whether it has any line, its length
    // (none yet: -1), and the first thing wrong with it.
    bool in_header_ = false;
    long long length_ = -1;
    std::string problem_;
    bool dropping_line_ = false;  // passing over the rest of a line too long
    std::size_t body_ = 0;        // the body's length, once the header is read
    bool in_body_ = false;
    unsigned long long skip_ = 0;  // bytes of an oversized body still to pass over
    std::deque<RpcFrame> ready_;
};

/// A body with its header, ready to write.
std::string rpc_frame(std::string_view body);

}  // namespace zs
