// The host paths that the protocol's file URIs name (a path's URI is made
// by `fmt_uri_of_path`). A URI is "file://" (the authority empty or
// "localhost"), then the absolute path with its bytes percent-encoded
// where they are not letters, digits or one of "-._~/"; a Windows path has its drive after a '/'
// (file:///c:/src or file:///c%3A/src) and comes back as C:/src's spelling without that '/'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zs {

/// The absolute path ('/' separators) that a file URI names; none for any
/// other scheme, another host, a relative path or a bad escape.
std::optional<std::string> lsp_path_of_uri(std::string_view uri);

}  // namespace zs
