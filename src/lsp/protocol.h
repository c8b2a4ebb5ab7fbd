// The protocol's forms of what the server knows: ranges and locations in
// the editor's units, the diagnostics of a check, symbols, hovers and call
// hierarchy items, as JSON values of the Language Server Protocol 3.17.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/checked_program.h"
#include "lsp/navigation.h"
#include "lsp/text_lines.h"

namespace zs {

using Json = nlohmann::json;

/// The protocol's diagnostic tag of code that is never used.
inline constexpr int TAG_UNNECESSARY = 1;

/// True for the warnings of things never used, called or reached, which
/// the editor shows faded.
bool lsp_is_unnecessary(int code);

/// Writes values in the units and with the URIs the client knows.
class Renderer {
  public:
    /// `uris`: the client's URI of each open document, by absolute path
    /// (a file not open gets a URI of the server's making).
    Renderer(PositionEncoding encoding, const std::map<std::string, std::string>& uris)
        : encoding_(encoding), uris_(uris) {}

    std::string uri(const std::string& path) const;
    Json range(const Span& span) const;
    /// From the start of `first` to the end of `last`, both lines of `file`.
    Json lines(const CheckedFile& file, std::int32_t first, std::int32_t last) const;
    Json location(const Span& span) const;
    Json locations(const std::vector<Span>& spans) const;
    /// The diagnostics of a check by the absolute path of each file that
    /// has any. Findings without a position go to the program's file for
    /// them, at its first line; where it has none they are left in
    /// `unplaced`.
    std::map<std::string, Json> diagnostics(const CheckedProgram& program,
                                            std::vector<const Finding*>& unplaced) const;
    /// DocumentSymbol (hierarchical) or SymbolInformation.
    Json document_symbol(const Symbol& symbol) const;
    Json symbol_information(const Symbol& symbol) const;
    /// A call hierarchy item; `data` names it again to the server.
    Json call_item(const Symbol& symbol, const Json& data) const;

  private:
    PositionEncoding encoding_;
    const std::map<std::string, std::string>& uris_;
};

}  // namespace zs
