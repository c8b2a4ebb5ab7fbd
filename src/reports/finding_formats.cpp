// The machine formats (see finding_formats.h). Each format line is written
// as soon as its finding arrives, so a run ended by a fatal message leaves
// every line before it whole; SARIF, one document, is written at the end.
#include "reports/finding_formats.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "base/console_printer.h"
#include "base/message_code.h"
#include "base/message_entry.h"
#include "base/text.h"
#include "base/version.h"
#include "platform/cp437.h"
#include "reports/message_catalog.h"

namespace zs {

namespace {

using Json = nlohmann::ordered_json;

// Code page 437 glyphs of the control bytes 0x01 to 0x1F.
constexpr const char* CONTROL_GLYPHS[32] = {
    "\xEF\xBF\xBD", "\xE2\x98\xBA", "\xE2\x98\xBB", "\xE2\x99\xA5", "\xE2\x99\xA6", "\xE2\x99\xA3",
    "\xE2\x99\xA0", "\xE2\x80\xA2", "\xE2\x97\x98", "\t",           "\xE2\x97\x99", "\xE2\x99\x82",
    "\xE2\x99\x80", "\xE2\x99\xAA", "\xE2\x99\xAB", "\xE2\x98\xBC", "\xE2\x96\xBA", "\xE2\x97\x84",
    "\xE2\x86\x95", "\xE2\x80\xBC", "\xC2\xB6",     "\xC2\xA7",     "\xE2\x96\xAC", "\xE2\x86\xA8",
    "\xE2\x86\x91", "\xE2\x86\x93", "\xE2\x86\x92", "\xE2\x86\x90", "\xE2\x88\x9F", "\xE2\x86\x94",
    "\xE2\x96\xB2", "\xE2\x96\xBC",
};

// A severity other than warning gives "error", fatal messages included, so the formats know just
// two levels.
const char* level_word(const Finding& f) {
    return f.severity == SEVERITY_WARNING ? "warning" : "error";
}

// The default indent of -1 puts the whole value on one line, which the one-object-a-line format
// relies on; a line feed inside a string is written as an escape.
std::string dump(const Json& j, int indent = -1) {
    // File names are host bytes and need not be UTF-8: a bad byte is
    // replaced rather than ending the run.
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The shared part of every format: the file name and the text.
class FormatBase : public FormatSink {
  public:
    // The output is held by reference and must outlive the sink; the folder is the sink's own
    // copy.
    FormatBase(TextOutput& out, std::string current_folder)
        : out_(out), folder_(std::move(current_folder)) {}

  protected:
    // Without a host path the name stored in the finding is used as it stands, neither normalised
    // nor made relative.
    std::string path_of(const Finding& f) const {
        return f.host_path.empty() ? f.file_name : fmt_display_path(f.host_path, folder_);
    }
    TextOutput& out_;
    std::string folder_;
};

// The console line is passed on as diag_console_line builds it, so the folder has no effect on
// this format.
class TextFormat : public FormatBase {
  public:
    using FormatBase::FormatBase;
    void finding(const Finding& f) override { out_.write(diag_console_line(f)); }
};

// PATH:LINE: error: TEXT [CODE], or zelscan: error: TEXT [CODE].
class GccFormat : public FormatBase {
  public:
    using FormatBase::FormatBase;
    void finding(const Finding& f) override {
        std::string line =
            fmt_positioned(f) ? path_of(f) + ":" + std::to_string(f.line) + ": " : "zelscan: ";
        line += level_word(f);
        // fmt_utf8 turns a line feed in the text into a glyph, so the text cannot break the
        // finding over two lines.
        line += ": " + fmt_utf8(f.text) + " [" + msg_code_text(f.code) + "]\n";
        out_.write(line);
    }
};

// One object a line: file, line, level, code, message.
class JsonFormat : public FormatBase {
  public:
    using FormatBase::FormatBase;
    void finding(const Finding& f) override {
        Json j;
        // Without a position both keys are left out rather than set to null or 0, so a reader must
        // test for them. The keys appear in the order they are set here, because Json is the
        // ordered variant.
        if (fmt_positioned(f)) {
            j["file"] = path_of(f);
            j["line"] = f.line;
        }
        j["level"] = level_word(f);
        j["code"] = msg_code_text(f.code);
        j["message"] = fmt_utf8(f.text);
        out_.write(dump(j) + "\n");
    }
};

// The escapes of the Actions toolkit: for a message %, CR and LF; for a
// property value also ':' and ','.
std::string github_escape(std::string_view text, bool property) {
    // One pass over the input, never over the output, so the '%' of an escape is not escaped
    // again: "50%" gives "50%25". As a property, "C:/A,B" gives "C%3A/A%2CB"; as a message it
    // stays unchanged.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            case ':':
                out += property ? "%3A" : ":";
                break;
            case ',':
                out += property ? "%2C" : ",";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Gives for example "::error file=SRC/A.C,line=12,title=CODE::TEXT". The title is always written,
// so the comma that ends the position part always has a property after it.
class GithubFormat : public FormatBase {
  public:
    using FormatBase::FormatBase;
    void finding(const Finding& f) override {
        std::string line = std::string("::") + level_word(f) + " ";
        if (fmt_positioned(f))
            line +=
                "file=" + github_escape(path_of(f), true) + ",line=" + std::to_string(f.line) + ",";
        line += "title=" + github_escape(msg_code_text(f.code), true) +
                "::" + github_escape(fmt_utf8(f.text), false) + "\n";
        out_.write(line);
    }
};

// SARIF 2.1.0: results for positioned findings, tool execution
// notifications for the rest, and the rules of every code met.
class SarifFormat : public FormatBase {
  public:
    using FormatBase::FormatBase;

    void finding(const Finding& f) override {
        // Taken for unpositioned findings too, since their notification also refers to the rule.
        // The index stays valid to the end of the run because rules are only appended.
        const std::size_t rule = rule_index(f.code);
        const std::string code = msg_code_text(f.code);
        Json message = {{"text", fmt_utf8(f.text)}};
        if (fmt_positioned(f)) {
            Json location = {{"physicalLocation",
                              {{"artifactLocation", {{"uri", fmt_uri_of_path(path_of(f))}}},
                               {"region", {{"startLine", f.line}}}}}};
            // Json::array states that a one-element array is meant; plain braces round a single
            // Json value may be taken as a copy of that value instead.
            results_.push_back({{"ruleId", code},
                                {"ruleIndex", rule},
                                {"level", level_word(f)},
                                {"message", message},
                                {"locations", Json::array({location})}});
        } else {
            notifications_.push_back({{"level", level_word(f)},
                                      {"message", message},
                                      {"associatedRule", {{"id", code}, {"index", rule}}}});
        }
    }

    // Call once, after the last finding: the rules, results and notifications are complete only
    // then, and each call writes a whole document.
    void finish(bool fatal) override {
        Json driver = {{"name", "zelscan"},
                       {"version", ZS_VERSION},
                       {"semanticVersion", ZS_VERSION},
                       {"rules", rules_}};
        // Only a fatal end makes this false; findings of level error do not.
        Json invocation = {{"executionSuccessful", !fatal}};
        if (!notifications_.empty())
            invocation["toolExecutionNotifications"] = notifications_;
        Json run = {{"tool", {{"driver", driver}}},
                    {"invocations", Json::array({invocation})},
                    {"results", results_}};
        Json log = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                    {"version", "2.1.0"},
                    {"runs", Json::array({run})}};
        out_.write(dump(log, 2) + "\n");
    }

  private:
    // Finds the code by a linear search, or appends it to both lists. Codes 46, 1, 46 met in that
    // order give the indexes 0, 1, 0.
    std::size_t rule_index(int code) {
        for (std::size_t i = 0; i < rule_codes_.size(); ++i)
            if (rule_codes_[i] == code)
                return i;
        rule_codes_.push_back(code);
        rules_.push_back(rule_of(code));
        return rule_codes_.size() - 1;
    }

    // A code that is not in the catalogue gives a rule with nothing but its id, so results can
    // still refer to it by index.
    static Json rule_of(int code) {
        const std::string id = msg_code_text(code);
        Json rule = {{"id", id}};
        const std::optional<CatalogEntry> entry = msg_catalog_find(code);
        if (!entry)
            return rule;
        const std::string text = fmt_utf8(msg_display_text(entry->text));
        rule["shortDescription"] = {{"text", text}};
        if (const std::optional<Explanation> x = msg_explanation(id)) {
            rule["fullDescription"] = {{"text", x->meaning}};
            rule["help"] = {{"text", msg_render_explain(*entry, *x)}};
        } else {
            // With no explanation for the code, the message text stands in for both the
            // description and the help.
            rule["fullDescription"] = {{"text", text}};
            rule["help"] = {{"text", text}};
        }
        // This level comes from the catalogue entry, whereas each result carries the level of its
        // own finding.
        rule["defaultConfiguration"] = {
            {"level", entry->severity == SEVERITY_WARNING ? "warning" : "error"}};
        return rule;
    }

    // Runs parallel to rules_: entry i is the code of rule i, so the two must grow together.
    std::vector<int> rule_codes_;
    // These start as empty arrays, not as null, so a run without findings still writes "rules" and
    // "results" as [].
    Json rules_ = Json::array();
    Json results_ = Json::array();
    Json notifications_ = Json::array();
};

}  // namespace

// The match is exact and case-sensitive; an empty or unknown name gives none.
std::optional<FindingFormat> fmt_parse_format(std::string_view name) {
    if (name == "text")
        return FindingFormat::Text;
    if (name == "gcc")
        return FindingFormat::Gcc;
    if (name == "json")
        return FindingFormat::Json;
    if (name == "github")
        return FindingFormat::Github;
    if (name == "sarif")
        return FindingFormat::Sarif;
    return std::nullopt;
}

std::unique_ptr<FormatSink> fmt_new_sink(FindingFormat format, TextOutput& out,
                                         std::string current_folder) {
    switch (format) {
        case FindingFormat::Text:
            return std::make_unique<TextFormat>(out, std::move(current_folder));
        case FindingFormat::Gcc:
            return std::make_unique<GccFormat>(out, std::move(current_folder));
        case FindingFormat::Json:
            return std::make_unique<JsonFormat>(out, std::move(current_folder));
        case FindingFormat::Github:
            return std::make_unique<GithubFormat>(out, std::move(current_folder));
        case FindingFormat::Sarif:
            return std::make_unique<SarifFormat>(out, std::move(current_folder));
    }
    // Reached only by a value outside the enumeration, as each format returns above.
    return nullptr;
}

std::size_t fmt_root_length(std::string_view path) {
    if (!path.empty() && path[0] == '/')
        return 1;
    // The slash is required: "C:SRC" has root length 0 and counts as relative.
    if (path.size() >= 3 && is_alpha(path[0]) && path[1] == ':' && path[2] == '/')
        return 3;
    return 0;
}

std::string fmt_uri_of_path(std::string_view path) {
    constexpr const char* HEX = "0123456789ABCDEF";
    const bool drive = path.size() >= 2 && is_alpha(path[0]) && path[1] == ':';
    std::string uri = drive ? "file:///" : !path.empty() && path[0] == '/' ? "file://" : "";
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        // Unsigned, because a plain char may be negative and its shift would then index outside
        // HEX. Byte 0xE4 becomes "%E4".
        const auto byte = static_cast<unsigned char>(c);
        // '%' is not in the kept set, so a '%' in a file name becomes "%25" and cannot be read as
        // an escape.
        if (is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' ||
            (i == 1 && drive)) {
            uri += c;
        } else {
            uri += '%';
            uri += HEX[byte >> 4];
            uri += HEX[byte & 0xF];
        }
    }
    return uri;
}

// Rule: normalise the whole path, then cut the folder off when the path
// lies inside it. Traps: ".." above the root of a relative path (folder
// unknown) is kept, as the host would resolve it; a drive ("C:/") is a root
// as "/" is.
std::string fmt_display_path(std::string_view host_path, std::string_view current_folder) {
    std::string full;
    // Example: "SRC/../INC/A.C" in folder "/W" becomes "/W/SRC/../INC/A.C", is normalised to
    // "/W/INC/A.C" and returned as "INC/A.C".
    if (fmt_root_length(host_path) == 0 && !current_folder.empty()) {
        full.assign(current_folder);
        full += '/';
    }
    full += host_path;
    const std::size_t root = fmt_root_length(full);
    const bool absolute = root != 0;
    std::vector<std::string_view> parts;
    // The parts are views into `full`, which must stay unchanged until they have been joined.
    std::string_view rest = std::string_view(full).substr(root);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Empty parts come from doubled or trailing slashes, such as the one made above when the
        // folder already ends in '/'.
        if (part.empty() || part == ".")
            continue;
        // A kept ".." must not be cancelled by the next one: "../../A" with no folder known stays
        // as it is.
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        if (part == ".." && absolute)
            continue;  // above the root stays at the root
        parts.push_back(part);
    }
    std::string joined = full.substr(0, root);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += '/';
        joined += parts[i];
    }
    if (absolute && !current_folder.empty()) {
        // The empty folder skips this block in the inner call, so the recursion ends after one
        // level.
        std::string folder = fmt_display_path(current_folder, "");
        // The closing slash keeps folder "/W" from matching "/WORK/A.C"; a root already ends in
        // one.
        if (folder.back() != '/')
            folder += '/';
        // The comparison is by byte, letter case included. The size test keeps a path equal to the
        // root folder from becoming an empty name.
        if (joined.compare(0, folder.size(), folder) == 0 && joined.size() > folder.size())
            return joined.substr(folder.size());
    }
    return joined;
}

// Apply it once to a text: a second pass would take each byte of the UTF-8 characters for a code
// page 437 character.
std::string fmt_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The unsigned byte keeps values from 0x80 up out of this branch, where a negative char
        // would index before the table. A tab maps to itself there.
        if (byte < 0x20)
            out += CONTROL_GLYPHS[byte];
        else if (byte == 0x7F)
            out += "\xE2\x8C\x82";
        else if (const char* glyph = plat_cp437_glyph(byte))
            out += glyph;
        else
            out += c;
    }
    return out;
}

}  // namespace zs
