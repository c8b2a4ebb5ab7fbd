// The console printer of findings.
#include "base/console_printer.h"

namespace zs {

std::string diag_console_line(const Finding& f) {
    std::string out(f.severity == SEVERITY_WARNING ? "Warning" : "Error");
    if (f.line == NO_LINE) {
        out += ": ";
    } else {
        out += ' ';
        out += f.file_name;
        out += ' ';
        out += std::to_string(f.line);
        out += ": ";
    }
    out += f.text;
    out += '\n';
    if (f.severity == SEVERITY_FATAL)
        out += '\n';
    return out;
}

std::string diag_visible_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x7F) {
            out += "^?";
        } else if (byte < 0x20 && c != '\t') {
            out += '^';
            out += static_cast<char>(byte + 0x40);
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

bool needs_escapes(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x7F || (byte < 0x20 && c != '\t'))
            return true;
    }
    return false;
}

}  // namespace

void ConsolePrinter::finding(const Finding& f) {
    const ConsoleStream stream = stream_ == Stream::Out ? ConsoleStream::Out : ConsoleStream::Err;
    std::string line;
    if ((needs_escapes(f.text) || needs_escapes(f.file_name)) && host_.is_terminal(stream)) {
        Finding shown = f;
        shown.file_name = diag_visible_controls(f.file_name);
        shown.text = diag_visible_controls(f.text);
        line = diag_console_line(shown);
    } else {
        line = diag_console_line(f);
    }
    write(line);
}

void ConsolePrinter::write(std::string_view text) {
    if (stream_ == Stream::Out)
        host_.write_out(text);
    else
        host_.write_err(text);
}

}  // namespace zs
