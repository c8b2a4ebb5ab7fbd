// Message framing (see json_rpc.h).
#include "lsp/json_rpc.h"

#include <algorithm>

#include "base/text.h"
#include "platform/dos_path.h"

namespace zs {

namespace {

// The consumed front of the buffer is dropped once it is this large.
constexpr std::size_t COMPACT_AT = 65536;

}  // namespace

void RpcReader::feed(std::string_view bytes) {
    buffer_.append(bytes);
    parse();
    if (pos_ == buffer_.size() || pos_ >= COMPACT_AT) {
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
}

bool RpcReader::next(RpcFrame& frame) {
    if (ready_.empty())
        return false;
    frame = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

// Rule: a header line ends at LF (a CR before it is dropped; the protocol
// writes CR LF, some clients only LF); the empty line ends the block. A
// stray empty line between messages is no block at all.
void RpcReader::parse() {
    for (;;) {
        const std::size_t available = buffer_.size() - pos_;
        if (skip_ > 0) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<unsigned long long>(skip_, available));
            pos_ += n;
            skip_ -= n;
            if (skip_ > 0)
                return;
            continue;
        }
        if (in_body_) {
            if (available < body_)
                return;
            ready_.push_back({false, buffer_.substr(pos_, body_)});
            pos_ += body_;
            in_body_ = false;
            continue;
        }
        const std::size_t nl = buffer_.find('\n', pos_);
        if (nl == std::string::npos) {
            if (available > RPC_MAX_HEADER_LINE) {
                if (problem_.empty())
                    problem_ = "Header line too long";
                in_header_ = true;
                dropping_line_ = true;
                pos_ = buffer_.size();
            }
            return;
        }
        std::string_view line(buffer_.data() + pos_, nl - pos_);
        pos_ = nl + 1;
        if (dropping_line_) {
            dropping_line_ = false;
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty()) {
            if (in_header_)
                end_header_block();
            continue;
        }
        if (line.size() > RPC_MAX_HEADER_LINE && problem_.empty())
            problem_ = "Header line too long";
        in_header_ = true;
        header_line(line);
    }
}

void RpcReader::header_line(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        if (problem_.empty())
            problem_ = "Header line without a name";
        return;
    }
    if (!plat_name_equal(txt_trim(line.substr(0, colon)), "Content-Length"))
        return;  // Content-Type and any other field are passed over
    const std::string_view value = txt_trim(line.substr(colon + 1));
    unsigned long long n = 0;
    bool number = !value.empty() && value.size() <= 18;
    for (char c : value)
        number = number && is_digit(c);
    if (!number) {
        if (problem_.empty())
            problem_ = "Content-Length is no number: '" + std::string(value.substr(0, 40)) + "'";
        return;
    }
    for (char c : value)
        n = n * 10 + static_cast<unsigned>(c - '0');
    length_ = static_cast<long long>(n);
}

// A block with a problem ends as an error; its body, if its length was
// read, is passed over with it.
void RpcReader::end_header_block() {
    if (problem_.empty() && length_ < 0)
        problem_ = "Header without Content-Length";
    if (problem_.empty() && static_cast<unsigned long long>(length_) > RPC_MAX_BODY)
        problem_ = "Message of " + std::to_string(length_) + " bytes is too large";
    if (!problem_.empty()) {
        ready_.push_back({true, problem_});
        if (length_ > 0)
            skip_ = static_cast<unsigned long long>(length_);
    } else {
        in_body_ = true;
        body_ = static_cast<std::size_t>(length_);
    }
    in_header_ = false;
    length_ = -1;
    problem_.clear();
}

std::string rpc_frame(std::string_view body) {
    std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    framed += body;
    return framed;
}

}  // namespace zs
