// What the native hosts share above their system calls: the buffering of
// the console streams and of the files they write. Each host gives only the
// raw write (and the close) of its own handles.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace zs {

/// Standard output and standard error, buffered separately. The other
/// stream's buffer is written out before a stream is written, so the two
/// interleave as written. A failed write drops the stream's bytes from then
/// on (they cannot reach the console) and is remembered.
class ConsoleBuffers {
  public:
    /// Writes a stream's bytes out whole; false if that failed.
    using RawWrite = std::function<bool(ConsoleStream, std::string_view)>;
    explicit ConsoleBuffers(RawWrite raw_write) : raw_write_(std::move(raw_write)) {}

    /// Buffers bytes for a stream; `lines_at_once`: a line end writes the
    /// buffer out at once (a terminal).
    void write(ConsoleStream stream, std::string_view bytes, bool lines_at_once);
    /// Writes out what a stream, or both, hold.
    void flush(ConsoleStream stream);
    void flush();
    /// True once a write of the stream has failed.
    bool failed(ConsoleStream stream) const { return buffers_[index(stream)].failed; }

  private:
    struct Buffer {
        std::string bytes;
        bool failed = false;
    };
    static std::size_t index(ConsoleStream stream) { return stream == ConsoleStream::Out ? 0 : 1; }

    RawWrite raw_write_;
    Buffer buffers_[2];
};

/// A file written in large pieces under a temporary name and put in place
/// by `commit` once closed. A derived file destroyed unclosed drops its
/// temporary in its own destructor.
class StagedOutputFile : public OutputFile {
  public:
    bool write(std::string_view bytes) final;
    bool close() final;

  protected:
    /// Writes bytes to the temporary; false if that failed.
    virtual bool raw_write(std::string_view bytes) = 0;
    /// Closes the temporary and, when `written` (every write succeeded),
    /// puts it in place; false, the temporary dropped, if either failed.
    virtual bool commit(bool written) = 0;

  private:
    void drain();

    std::string buffer_;
    bool open_ = true;
    bool failed_ = false;
};

/// A file appended to: each write goes straight to the file.
class DirectOutputFile : public OutputFile {
  public:
    bool write(std::string_view bytes) final;
    bool close() final;

  protected:
    virtual bool raw_write(std::string_view bytes) = 0;
    /// Closes the handle; false if that failed.
    virtual bool raw_close() = 0;

  private:
    bool open_ = true;
    bool failed_ = false;
};

}  // namespace zs
