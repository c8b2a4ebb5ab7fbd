// What the checking phases share in one run: the host, the findings, the
// settings, the source files, the program model, the keyword rules of the
// target and the tokens of the line being read. The session owns one and
// hands it to each phase (as lua hands its state to every function); a test
// makes one over a fake host and throws it away.
//
// `reading` is the source file being read: the position of every message
// of the passes, the tokenizer and the model, and none (unpositioned) while
// no source file is open. `recordings` keeps what the declaration pass read
// of each file until the body pass reads it again (source_reader.h). The
// program is also the sink of the checker's preprocessors: their messages
// go to the findings, an unknown directive becomes warning 100 at its line,
// and every file they open is noted in `read_paths`, so that no report may
// replace a file the run reads.
#pragma once

#include <string>
#include <unordered_set>

#include "base/diagnostics.h"
#include "model/input_lists.h"
#include "model/keywords.h"
#include "model/model.h"
#include "model/source_reader.h"
#include "model/tokenizer.h"
#include "options/settings.h"
#include "platform/host.h"
#include "preproc/include_cache.h"
#include "preproc/preprocessor.h"

namespace zs {

class Program : public PpSink {
  public:
    Program(Host& host, Diagnostics& diag, Settings& settings);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Host& host;
    Diagnostics& diag;
    Settings& settings;
    Model model;
    SourceList sources;
    KeywordRules keywords;
    TokenLine tokens;
    SourceRecordings recordings;
    const ReadingPosition* reading = nullptr;
    /// The host path of every file the run has opened for reading (lists,
    /// sources, includes, extension files).
    std::unordered_set<std::string> read_paths;
    /// Shared headers as the source passes read them (include_cache.h).
    PpIncludeCache include_cache;

    /// The position being read, or none.
    Position here() const { return reading != nullptr ? reading->position() : Position{}; }
    /// The preprocessor options of every file the checker reads: the -D,
    /// -U and -I settings as they stand.
    PpOptions pp_options() const;
    /// The same, for the source passes: with the header cache.
    PpOptions source_options();
    /// Error 200 at the position being read; does not return.
    [[noreturn]] void no_memory();

    void message(int code, int severity, const Position& at, std::string_view text) override;
    void unknown_directive(const Position& at, std::string_view text) override;
    void file_opened(const InputFile& file) override;
    void zelscan_comment(const Position& at, std::string_view text, CommentScope scope,
                         std::int32_t first_line) override;
    void next_statement(const Position& at, std::int32_t first_line) override;
};

/// Makes a reading the position of messages while it lives, and none again
/// afterwards (also when a fatal message unwinds).
class ReadingScope {
  public:
    ReadingScope(Program& program, const ReadingPosition& reading) : program_(program) {
        program_.reading = &reading;
    }
    /// A preprocessor read directly.
    ReadingScope(Program& program, const PpReader& reader) : program_(program), live_(reader) {
        program_.reading = &live_;
    }
    ~ReadingScope() { program_.reading = nullptr; }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

  private:
    class Live : public ReadingPosition {
      public:
        explicit Live(const PpReader* reader = nullptr) : reader_(reader) {}
        explicit Live(const PpReader& reader) : reader_(&reader) {}
        Position position() const override {
            return reader_ != nullptr ? reader_->position() : Position{};
        }

      private:
        const PpReader* reader_;
    };
    Program& program_;
    Live live_;
};

}  // namespace zs
