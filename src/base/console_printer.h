// The console form of the findings: one line per finding, "Word file line:
// text" or "Word: text", the word "Warning" or "Error"; a fatal finding is
// followed by an empty line. zelscan prints to standard output, zelpp to
// standard error (its standard output holds only the lines it reads).
//
// Messages quote source text, which may hold any byte. On a terminal a
// control byte would act (an escape sequence can retitle the window or
// clear the screen), so there the file name and the text show each one as
// a visible escape; into a pipe or a file the bytes go as they are.
#pragma once

#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "platform/host.h"

namespace zs {

/// The console line of a finding, newline (and the empty line after a
/// fatal one) included.
std::string diag_console_line(const Finding& f);

/// The text with every control byte (below 0x20 except tab, and 0x7F)
/// shown as caret notation: ESC as "^[", CR as "^M", DEL as "^?".
std::string diag_visible_controls(std::string_view text);

/// Prints every finding on the console.
class ConsolePrinter : public FindingSink {
  public:
    enum class Stream { Out, Err };
    explicit ConsolePrinter(Host& host, Stream stream = Stream::Out)
        : host_(host), stream_(stream) {}
    void set_stream(Stream stream) { stream_ = stream; }
    Stream stream() const { return stream_; }
    void finding(const Finding& f) override;
    /// Writes console text that is not a finding (banner, summaries, help)
    /// to the same stream.
    void write(std::string_view text);

  private:
    Host& host_;
    Stream stream_;
};

}  // namespace zs
