// The buffering the native hosts share (see native_io.h).
#include "platform/native_io.h"

namespace zs {

namespace {

// Console buffers are written out once they hold this much.
constexpr std::size_t CONSOLE_BUFFER_LIMIT = 16384;
// Output files are written to disk in pieces of this size.
constexpr std::size_t FILE_BUFFER_LIMIT = 65536;

}  // namespace

void ConsoleBuffers::write(ConsoleStream stream, std::string_view bytes, bool lines_at_once) {
    flush(stream == ConsoleStream::Out ? ConsoleStream::Err : ConsoleStream::Out);
    Buffer& b = buffers_[index(stream)];
    b.bytes += bytes;
    if (b.bytes.size() >= CONSOLE_BUFFER_LIMIT ||
        (lines_at_once && bytes.find('\n') != std::string_view::npos))
        flush(stream);
}

void ConsoleBuffers::flush(ConsoleStream stream) {
    Buffer& b = buffers_[index(stream)];
    if (b.bytes.empty())
        return;
    if (!b.failed && !raw_write_(stream, b.bytes))
        b.failed = true;
    b.bytes.clear();
}

void ConsoleBuffers::flush() {
    flush(ConsoleStream::Out);
    flush(ConsoleStream::Err);
}

bool StagedOutputFile::write(std::string_view bytes) {
    if (!open_ || failed_)
        return false;
    buffer_ += bytes;
    if (buffer_.size() >= FILE_BUFFER_LIMIT)
        drain();
    return !failed_;
}

bool StagedOutputFile::close() {
    if (!open_)
        return false;
    drain();
    open_ = false;
    return commit(!failed_);
}

void StagedOutputFile::drain() {
    if (!failed_ && !raw_write(buffer_))
        failed_ = true;
    buffer_.clear();
}

bool DirectOutputFile::write(std::string_view bytes) {
    if (!open_ || failed_)
        return false;
    if (!raw_write(bytes))
        failed_ = true;
    return !failed_;
}

bool DirectOutputFile::close() {
    if (!open_)
        return false;
    open_ = false;
    return raw_close() && !failed_;
}

}  // namespace zs
