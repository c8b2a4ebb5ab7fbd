// The console form of the findings: one line per finding, "Word file line:
// text" or "Word: text", the word "Warning" or "Error"; a fatal finding is
// followed by an empty line. zelscan prints to standard output, zelpp to
// standard error (its standard output holds only the lines it reads).
#pragma once

#include <string>

#include "base/diagnostics.h"
#include "platform/host.h"

namespace zs {

/// The console line of a finding, newline (and the empty line after a
/// fatal one) included.
std::string diag_console_line(const Finding& f);

/// Prints every finding on the console.
class ConsolePrinter : public FindingSink {
  public:
    enum class Stream { Out, Err };
    explicit ConsolePrinter(Host& host, Stream stream = Stream::Out)
        : host_(host), stream_(stream) {}
    void set_stream(Stream stream) { stream_ = stream; }
    void finding(const Finding& f) override;
    /// Writes console text that is not a finding (banner, summaries, help)
    /// to the same stream.
    void write(std::string_view text);

  private:
    Host& host_;
    Stream stream_;
};

}  // namespace zs
