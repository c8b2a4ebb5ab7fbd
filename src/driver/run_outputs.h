// Where a run's findings and data go besides the console, as the long
// options ask: the format of the findings (on standard output, the console
// lines then going to standard error, or into --output-file beside the
// console), the suppressions of --ignore, and the call graph and
// cross-reference files, whose collector observes the body pass.
#pragma once

#include <memory>
#include <string>

#include "driver/long_options.h"
#include "reports/finding_formats.h"
#include "reports/report_targets.h"
#include "reports/xref.h"

namespace zs {

class OutputFile;
class Session;
class PassObserver;

class RunOutputs {
  public:
    /// `collector`: a caller's collector of the cross-reference data, used
    /// in place of one of the outputs' own (null for none).
    RunOutputs(Session& session, const LongOptions& options, XrefCollector* collector = nullptr);
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    /// Sets the sinks and the suppressions on the session. Returns the
    /// error (an output file that cannot be opened), or empty.
    std::string start();

    /// The body pass's observer; null unless --graph or --xref is given or
    /// a caller gave a collector.
    PassObserver* observer();
    /// After the declaration pass, before the clash check discards any
    /// global.
    void after_declarations();
    /// The files of these outputs, for the check of the report targets.
    OtherTargets targets() const;
    /// After that check: when it refused the run (`safe` false) the findings
    /// file is dropped, never put in place.
    void targets_checked(bool safe);
    /// After the call-tree walk: writes the graph and the cross-reference
    /// files.
    void after_walk();

    /// The end of the run with `status` (`fatal` after a fatal message):
    /// writes what is written whole and closes the files. A run that ended
    /// before the check of its targets puts no findings file in place over
    /// a file it read. Returns the status, 2 when an output could not be
    /// written or was refused (said on standard error).
    int finish(int status, bool fatal);

  private:
    class FileOutput;
    class ConsoleOutput;
    class Tee;

    void write_file(const std::string& path, const std::string& text);

    Session& session_;
    const LongOptions& options_;
    std::unique_ptr<TextOutput> out_;
    std::unique_ptr<FormatSink> format_;
    std::unique_ptr<FindingSink> tee_;
    std::unique_ptr<XrefCollector> own_xref_;
    XrefCollector* xref_ = nullptr;
    FindingSink* previous_sink_ = nullptr;  // the console's, unless a caller set another
    bool sink_set_ = false;                 // the session's sink is one of this object's
    bool targets_checked_ = false;
    bool refused_ = false;  // the findings file would replace an input
    std::string failures_;
};

}  // namespace zs
