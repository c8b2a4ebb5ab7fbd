// The machine formats of the findings, each a `FindingSink`: gcc (GNU
// style lines), json (JSON Lines), github (workflow commands) and sarif
// (SARIF 2.1.0, written whole at the end of the run), beside text, today's
// console lines. A sink writes to a `TextOutput` (standard output or a
// file) and is told once, at the end of the run, whether a fatal message
// ended it. Every format names a file by its host path as it was opened,
// relative to the current folder when inside it, with '/' separators, the
// letter case on disk and never cut; an unpositioned message (or one at
// line 0) carries no position; texts are UTF-8 (code page 437 converted).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"

namespace zs {

/// Where a format writes.
class TextOutput {
  public:
    virtual ~TextOutput() = default;
    virtual void write(std::string_view bytes) = 0;
};

/// A format of the findings.
class FormatSink : public FindingSink {
  public:
    /// The run has ended (after a fatal message when `fatal`); a format
    /// that is written whole writes now.
    virtual void finish(bool fatal) { (void)fatal; }
};

enum class FindingFormat { Text, Gcc, Json, Github, Sarif };

/// The format a `--format` value names, or none.
std::optional<FindingFormat> fmt_parse_format(std::string_view name);

/// A sink of the format writing to `out`. `current_folder`: the host's
/// current folder (see `Host::current_folder`), for the file names.
std::unique_ptr<FormatSink> fmt_new_sink(FindingFormat format, TextOutput& out,
                                         std::string current_folder);

/// A host path as the formats name it: made absolute against
/// `current_folder` (when known) and normalised ("." and ".." taken out),
/// then relative to `current_folder` when inside it.
std::string fmt_display_path(std::string_view host_path, std::string_view current_folder);

/// The root a host path begins with, in bytes: 1 for "/", 3 for a drive
/// ("C:/"), 0 for a relative path.
std::size_t fmt_root_length(std::string_view path);

/// A path as a URI: the file URI of an absolute path (a drive after a '/':
/// file:///C:/SRC), a relative reference of a relative one. Letters,
/// digits, "-._~/" and a drive's ':' stay; every other byte is
/// percent-encoded.
std::string fmt_uri_of_path(std::string_view path);

/// A message text in UTF-8: bytes 0x80 and above and the control bytes
/// (a tab excepted) become their code page 437 characters.
std::string fmt_utf8(std::string_view text);

/// Whether a finding carries a position in the formats (a line above 0).
inline bool fmt_positioned(const Finding& f) {
    return f.line > 0;
}

}  // namespace zs
