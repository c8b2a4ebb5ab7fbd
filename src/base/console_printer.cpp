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

void ConsolePrinter::finding(const Finding& f) {
    write(diag_console_line(f));
}

void ConsolePrinter::write(std::string_view text) {
    if (stream_ == Stream::Out)
        host_.write_out(text);
    else
        host_.write_err(text);
}

}  // namespace zs
