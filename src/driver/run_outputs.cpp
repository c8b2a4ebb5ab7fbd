// The outputs of the long options (see run_outputs.h).
#include "driver/run_outputs.h"

#include "driver/session.h"
#include "platform/host.h"

namespace zs {

// A format into a file: written as it comes, closed at the end, where a
// failed write shows as a failed close.
class RunOutputs::FileOutput : public TextOutput {
  public:
    explicit FileOutput(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
    void write(std::string_view bytes) override { file_->write(bytes); }
    bool close() { return file_->close(); }

  private:
    std::unique_ptr<OutputFile> file_;
};

class RunOutputs::ConsoleOutput : public TextOutput {
  public:
    explicit ConsoleOutput(Host& host) : host_(host) {}
    void write(std::string_view bytes) override { host_.write_out(bytes); }

  private:
    Host& host_;
};

// The console and a format file, each given every finding.
class RunOutputs::Tee : public FindingSink {
  public:
    Tee(FindingSink& first, FindingSink& second) : first_(first), second_(second) {}
    void finding(const Finding& f) override {
        first_.finding(f);
        second_.finding(f);
    }

  private:
    FindingSink& first_;
    FindingSink& second_;
};

RunOutputs::RunOutputs(Session& session, const LongOptions& options, XrefCollector* collector)
    : session_(session), options_(options), xref_(collector) {}

// The session outlives this object: a run that unwinds before `finish`
// (memory ran out while the findings were written) still reports through
// the session, so its sink is put back here, never left on a freed one.
RunOutputs::~RunOutputs() {
    if (sink_set_)
        session_.diag.set_sink(previous_sink_);
}

std::string RunOutputs::start() {
    Session& s = session_;
    for (int code : options_.ignored)
        s.diag.suppressions().ignore(code);
    if (xref_ == nullptr && (!options_.graph_file.empty() || !options_.xref_file.empty())) {
        own_xref_ = std::make_unique<XrefCollector>(s.host.current_folder());
        xref_ = own_xref_.get();
    }
    previous_sink_ = s.diag.sink();
    if (!options_.output_file.empty()) {
        std::unique_ptr<OutputFile> file = s.host.open_write(options_.output_file);
        if (file == nullptr)
            return "Could not open file '" + options_.output_file + "'";
        out_ = std::make_unique<FileOutput>(std::move(file));
        format_ = fmt_new_sink(options_.format, *out_, s.host.current_folder());
        if (previous_sink_ != nullptr) {
            tee_ = std::make_unique<Tee>(*previous_sink_, *format_);
            s.diag.set_sink(tee_.get());
        } else {
            s.diag.set_sink(format_.get());
        }
        sink_set_ = true;
    } else if (options_.format != FindingFormat::Text) {
        out_ = std::make_unique<ConsoleOutput>(s.host);
        format_ = fmt_new_sink(options_.format, *out_, s.host.current_folder());
        s.console.set_stream(ConsolePrinter::Stream::Err);
        s.diag.set_sink(format_.get());
        sink_set_ = true;
    }
    return {};
}

PassObserver* RunOutputs::observer() {
    return xref_;
}

void RunOutputs::after_declarations() {
    if (xref_ != nullptr)
        xref_->take_declarations(session_.program.model, session_.settings);
}

OtherTargets RunOutputs::targets() const {
    return {options_.graph_file, options_.xref_file, options_.output_file};
}

void RunOutputs::targets_checked(bool safe) {
    targets_checked_ = true;
    refused_ = !safe;
}

void RunOutputs::after_walk() {
    if (xref_ == nullptr)
        return;
    xref_->take_walk(session_.program.model);
    if (!options_.graph_file.empty())
        write_file(options_.graph_file, xref_dot(xref_->data()));
    if (!options_.xref_file.empty())
        write_file(options_.xref_file, xref_json(xref_->data()));
}

void RunOutputs::write_file(const std::string& path, const std::string& text) {
    std::unique_ptr<OutputFile> file = session_.host.open_write(path);
    if (file == nullptr) {
        failures_ += "zelscan: Could not open file '" + path + "'\n";
        return;
    }
    file->write(text);  // a failure fails the close
    if (!file->close())
        failures_ += "zelscan: Could not write file '" + path + "'\n";
}

int RunOutputs::finish(int status, bool fatal) {
    if (format_ != nullptr)
        format_->finish(fatal);
    if (!options_.output_file.empty() && out_ != nullptr) {
        // Unclosed, the file is dropped and the one of its name stays.
        if (!targets_checked_ &&
            !rpt_targets_read(session_.program, {options_.output_file}).empty())
            failures_ += "zelscan: Output file '" + options_.output_file + "' is an input file\n";
        else if (!refused_ && !static_cast<FileOutput*>(out_.get())->close())
            failures_ += "zelscan: Could not write file '" + options_.output_file + "'\n";
    }
    // The sinks go with this object; the session must not hand them more.
    if (sink_set_) {
        session_.diag.set_sink(previous_sink_);
        sink_set_ = false;
    }
    if (failures_.empty())
        return status;
    session_.host.write_err(failures_);
    return 2;
}

}  // namespace zs
