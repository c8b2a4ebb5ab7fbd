// How the passes read a source file, so that each file is read and
// preprocessed once per run.
//
// The declaration pass reads a file through the preprocessor and records
// what the reading delivers: every line with its position, and every
// message, unknown directive and zelscan comment of the preprocessor at the
// point where it came. Where the pass stops before the end (a file of one procedure is left
// after its declarations), the files still open are closed as closing the
// preprocessor would close them, and the rest of the file is read into the
// recording with its messages held back. The body pass then reads the
// recording in place of a second preprocessor: the same lines at the same
// positions, each message where a second reading would have made it, and
// the messages of closing the file after the pass's own last ones.
//
// A recording is a byte stream in the host's heap, one block of the size it
// needs once the file is read, and released as soon as the body pass is done
// with the file. A file without a recording (the body pass run on its own,
// as tests do) is read through the preprocessor again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "preproc/preprocessor.h"

namespace zs {

class Host;
class Program;
struct InternedName;
struct SourceFile;

/// What a pass is reading: the position of the messages made meanwhile.
class ReadingPosition {
  public:
    virtual Position position() const = 0;

  protected:
    ~ReadingPosition() = default;
};

/// What one reading of a source file delivered, in order. Records are
/// appended while the file is read and read back once.
class SourceRecording {
  public:
    explicit SourceRecording(Host& host) : host_(host) {}
    ~SourceRecording();
    SourceRecording(const SourceRecording&) = delete;
    SourceRecording& operator=(const SourceRecording&) = delete;

    /// Record kinds: a line; a message or an unknown directive of the
    /// preprocessor; the end of the input; a message of closing the file; a
    /// "REM zelscan:" comment; the statement after a comment that covers it.
    enum Kind : std::uint8_t {
        LINE,
        MESSAGE,
        UNKNOWN_DIRECTIVE,
        END,
        CLOSE_MESSAGE,
        ZELSCAN_COMMENT,
        NEXT_STATEMENT
    };

    /// Appends a record; false (the recording unchanged) when no room can
    /// be had. `code` and `severity` are those of a message (a comment's
    /// scope is its code); `first_line` that of a comment or a statement.
    bool add(Kind kind, const Position& at, std::string_view text = {}, int code = 0,
             int severity = 0, std::int32_t first_line = 0);
    /// Gives up the room not used, once the reading is over; false (nothing
    /// changed) when no block of the exact size can be had.
    bool trim();

    /// One record as read back; the views point into the recording.
    struct Record {
        Kind kind = END;
        Position at;
        std::string_view text;
        int code = 0;
        int severity = 0;
        std::int32_t first_line = 0;
        std::uint32_t file = 0;  ///< the position's file, numbered in order of first use
    };
    struct Block;
    /// Where a reading of the recording stands (start value-initialised).
    struct Cursor {
        const Block* block = nullptr;  // null before the first record
        std::size_t offset = 0;
        std::uint32_t file = 0;
        std::uint32_t files_seen = 0;
        std::int32_t line = 0;
    };
    /// Reads the record at the cursor and moves past it; false after the
    /// last one.
    bool next(Cursor& cursor, Record& record) const;

    /// The interned name of a file of the recording, once a pass has had it
    /// interned (null until then); the file of the last record written.
    InternedName* interned(std::uint32_t file) const {
        return file < files_.size() ? files_[file].interned : nullptr;
    }
    void set_interned_last(InternedName* name) {
        if (last_file_ < files_.size())
            files_[last_file_].interned = name;
    }

    /// The entry the recording belongs to.
    SourceFile* source = nullptr;
    /// Neighbours among the recordings kept.
    SourceRecording* kept_before = nullptr;
    SourceRecording* kept_after = nullptr;
    /// The file could not be opened (its messages are recorded).
    bool open_failed = false;
    /// Memory was wanting once the pass had stopped reading (to record the
    /// rest, or to trim it): a reading of the recording ends with error 200
    /// at its end or where it stops.
    bool cut_short = false;

    /// Bytes held in records.
    std::size_t size() const { return size_; }

    /// A block of the stream: records back to back, none across two blocks.
    struct Block {
        Block* next;
        std::size_t used;
        std::size_t room;
        char* bytes() { return reinterpret_cast<char*>(this + 1); }
        const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    };

  private:
    bool reserve(std::size_t more);
    std::uint32_t file_number(const Position& at, bool& is_new);

    Host& host_;
    Block* first_ = nullptr;
    Block* last_ = nullptr;
    std::size_t size_ = 0;
    // The files that positions name, numbered in the order they are first
    // named. A file's texts are written into the stream with the first
    // record that names it; these are their places.
    struct File {
        const char* name;  // the host path follows it, after the varint of its length
        InternedName* interned;
        std::uint16_t name_size;
        std::uint32_t path_size;
        const char* path() const {
            std::size_t length_bytes = 1;
            for (std::uint32_t v = path_size; v >= 0x80; v >>= 7)
                ++length_bytes;
            return name + name_size + length_bytes;
        }
    };
    // The first two (a file and a header it includes, mostly) are held in
    // the recording itself.
    class Files {
      public:
        std::size_t size() const { return count_; }
        File& operator[](std::size_t i) { return i < HELD ? held_[i] : more_[i - HELD]; }
        const File& operator[](std::size_t i) const {
            return i < HELD ? held_[i] : more_[i - HELD];
        }
        void push_back(const File& f) {
            if (count_ < HELD)
                held_[count_] = f;
            else
                more_.push_back(f);
            ++count_;
        }

      private:
        static constexpr std::size_t HELD = 2;
        File held_[HELD] = {};
        std::vector<File> more_;
        std::uint32_t count_ = 0;
    };
    Files files_;
    // The position of the last record written.
    std::uint32_t last_file_ = UINT32_MAX;
    std::int32_t last_line_ = 0;
};

/// The recordings of a run kept for the body pass, one per source list
/// entry (which points at it), each taken once.
class SourceRecordings {
  public:
    explicit SourceRecordings(Host& host) : host_(host) {}
    ~SourceRecordings() { clear(); }
    SourceRecordings(const SourceRecordings&) = delete;
    SourceRecordings& operator=(const SourceRecordings&) = delete;

    /// A new recording from the host's heap, or null.
    SourceRecording* make();
    /// Releases a recording made by `make` (null is ignored).
    void release(SourceRecording* recording);
    /// Keeps a recording of `recording->source` (owned from now on); one
    /// kept before for the same entry is released.
    void keep(SourceRecording* recording);
    /// Hands over the recording of `file` (the caller releases it), or null.
    SourceRecording* take(SourceFile* file);
    /// Releases every recording kept.
    void clear();

  private:
    Host& host_;
    SourceRecording* first_ = nullptr;
};

/// One pass's reading of one source file. While it reads through the
/// preprocessor it is the preprocessor's sink: messages go on to the program
/// and into the recording, or into the recording alone once the pass has
/// stopped reading.
class SourceReader : public ReadingPosition, private PpSink {
  public:
    explicit SourceReader(Program& program);
    ~SourceReader() override;
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    /// Opens `file` through the preprocessor (its path is upper-cased in
    /// place) and records the reading, kept for the entry by `finish`.
    /// False when the file cannot be opened (reported).
    bool record(SourceFile* file);
    /// Reads `file` from its recording, or through the preprocessor when it
    /// has none. False when the file cannot be opened (reported, as a
    /// second opening would report it).
    bool replay(SourceFile* file);

    /// The next line, upper case, into `buffer` (PP_LINE_SIZE bytes). False
    /// at the end of the input; nothing is read after that.
    bool read_line(char* buffer);

    /// Where the reading stands: the line last read, or the end.
    Position position() const override;
    /// The line number of `position`.
    std::int32_t line() const { return position().line; }
    /// The file name of `position`, interned with its host path.
    InternedName* file_name();
    /// Takes `name` as the interned name of `position`'s file if it is (a
    /// pass that has interned the file's name already).
    void know_name(InternedName* name);
    /// The host path of the file opened (empty unless reading live).
    std::string_view main_host_path() const;

    /// Ends the reading: a recording goes on to the end of the file and is
    /// kept; a replay, which must have been read to its end, delivers the
    /// messages of closing. The destructor calls it if no one did, unless a
    /// fatal message is unwinding the pass.
    void finish();

  private:
    enum class Mode { CLOSED, LIVE, RECORDING, REPLAY };
    // What becomes of the preprocessor's messages.
    enum class Messages {
        DELIVERED,           // to the program
        DELIVERED_AND_KEPT,  // and into the recording
        CLOSING_KEPT,        // the same, as messages of closing
        HELD,                // into the recording alone
        CLOSING_HELD,        // the same, as messages of closing
    };

    void seen_name(InternedName* name);
    void message(int code, int severity, const Position& at, std::string_view text) override;
    void unknown_directive(const Position& at, std::string_view text) override;
    void file_opened(const InputFile& file) override;
    void zelscan_comment(const Position& at, std::string_view text, CommentScope scope,
                         std::int32_t first_line) override;
    void next_statement(const Position& at, std::int32_t first_line) override;
    // Records an event as the messages' mode says; true when it goes on to
    // the program now.
    bool note(SourceRecording::Kind kind, const Position& at, std::string_view text = {},
              int code = 0, int severity = 0, std::int32_t first_line = 0);
    void keep(SourceRecording::Kind kind, const Position& at, std::string_view text = {},
              int code = 0, int severity = 0, std::int32_t first_line = 0);
    void hold(SourceRecording::Kind kind, const Position& at, std::string_view text = {},
              int code = 0, int severity = 0, std::int32_t first_line = 0);

    bool read_live(char* buffer);
    bool read_replayed(char* buffer);
    void deliver(const SourceRecording::Record& r);
    void finish_recording();
    void read_rest_held();
    void finish_replay();

    Program& program_;
    Mode mode_ = Mode::CLOSED;
    Messages messages_ = Messages::DELIVERED;
    PpReader reader_;
    SourceRecording* recording_ = nullptr;
    bool at_end_ = false;
    int unwinding_at_open_ = 0;
    // Replay: the next record, and the position of the line last read.
    SourceRecording::Cursor cursor_;
    Position at_;
    std::uint32_t at_file_ = 0;
    std::vector<InternedName*> names_;  // by file of the recording
    // Live: the interned name of the frame last asked for.
    InternedName* live_name_ = nullptr;
    std::string live_file_;
    std::string live_path_;
};

}  // namespace zs
