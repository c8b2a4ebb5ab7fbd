// Every message of the program in one list: the rows of the three tables
// (main, flag parser, preprocessor) with their stable code texts, and the
// explanation of each code. The explanations are data: one text file per
// code under docs/messages (CODE.txt), built into the program, read by
// --explain and the SARIF rules, and rendered into the README's message
// list. A file is a set of fields, each a line "Name: text" followed by
// lines indented by two blanks (blank lines inside a field are kept):
//
//     Meaning: what the message says happened.
//     Why: why it matters on the machines.
//     Wrong:
//       MAIN:
//       PRINT X
//     Right:
//       ...
//     Silence: how to silence it when intended.
//
// Meaning, Why and Silence are required; Wrong and Right (ZEL text) are
// optional and go together. An example is the text of MAIN.ZEL, and a line
// "== NAME" begins another file of it; the tests run each example as a
// program (its .ZEL files in an OLL list, -rMAIN and the flags of an
// optional field Run) and expect the code from Wrong and not from Right.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zs {

/// One embedded explanation file: the code text and the file's bytes.
struct EmbeddedExplanation {
    const char* code;
    const char* text;
};
/// Every file of docs/messages, sorted by name, ended by a null row
/// (generated at build time).
extern const EmbeddedExplanation embedded_explanations[];

/// One message of one table.
struct CatalogEntry {
    int code;
    std::string code_text;  ///< ZS007, ZSF02, ZSP122
    std::uint16_t severity;
    const char* text;  ///< the printf-style text of its table
};

/// An explanation taken apart into its fields.
struct Explanation {
    std::string meaning;
    std::string why;
    std::string wrong;  ///< ZEL lines, or empty
    std::string right;
    std::string silence;
    std::string run;  ///< flags the examples are run with, or empty
};

/// Every message: the main table, then the flag parser's, then the
/// preprocessor's, each in code order.
std::vector<CatalogEntry> msg_catalog();
/// The entry of a code, or none.
std::optional<CatalogEntry> msg_catalog_find(int code);

/// Parses an explanation file; none if a required field is missing or a
/// line belongs to no field.
std::optional<Explanation> msg_parse_explanation(std::string_view text);
/// The explanation of a code text, or none.
std::optional<Explanation> msg_explanation(std::string_view code_text);

/// The severity's word in the lists: "warning", "error" or "fatal".
const char* msg_severity_word(std::uint16_t severity);
/// The table text as the user reads it: "%%" shown as "%".
std::string msg_display_text(const char* text);

/// `--list-codes`: one line per code (code, severity, text).
std::string msg_render_list();
/// `--list-codes=json`: a JSON array of {code, severity, text}.
std::string msg_render_list_json();
/// `--explain=CODE`: the code's line and its explanation.
std::string msg_render_explain(const CatalogEntry& entry, const Explanation& explanation);
/// The README's message list (Markdown tables, one per table).
std::string msg_render_markdown();

/// One code's entry of zelscan-messages(7), in scdoc: a subsection with
/// the code's line and the fields of `--explain`, in the same words.
std::string msg_render_man_entry(const CatalogEntry& entry, const Explanation& explanation);
/// The scdoc source of zelscan-messages(7): every code of the three tables
/// with its text and explanation, the page headed with `version`.
std::string msg_render_man_page(std::string_view version);

}  // namespace zs
