// The recording and the reader that the two passes share.
//
// A record is a tag byte, then what its tag says:
//
//   tag  bits 0-2 the kind; bit 3 set when the position's file differs from
//        the previous record's; bits 4-7 the line's distance d from the
//        previous record's line as d + 8 for -7 <= d <= 7, else 0
//   [file number, varint; a new file's name and host path follow it, each
//        as a varint length and its bytes]
//   [line distance, zig-zag varint, when bits 4-7 are 0]
//   [code, zig-zag varint, and severity, one byte: messages; a zelscan
//        comment's scope is its code]
//   [first line, zig-zag varint: zelscan comments and covered statements]
//   [text: varint length and bytes: all but the end and covered statements]
//
// Most lines are in the file of the line before and a line or two below it,
// so a line costs two bytes besides its text. Records go into blocks that
// grow as the reading goes on, none across two; once the reading is over
// they are gathered into one block of the exact size.
#include "model/source_reader.h"

#include <cstring>
#include <exception>
#include <new>

#include "model/model.h"
#include "model/program.h"
#include "platform/host.h"

namespace zs {

namespace {

constexpr std::uint8_t KIND_MASK = 0x07;
constexpr std::uint8_t NEW_FILE = 0x08;
constexpr int NEAR_LINES = 7;
// The room of a recording's first block; each further one has twice the
// room of the one before, up to BLOCK_ROOM_MAX.
constexpr std::size_t FIRST_ROOM = 256;
constexpr std::size_t BLOCK_ROOM_MAX = 64 * 1024;
// Room for a tag, the severity byte and the five numbers a record may
// carry (file, line distance, code, first line, text size), each at most
// five bytes.
constexpr std::size_t RECORD_HEAD_MAX = 1 + 1 + 5 * 5;

std::uint32_t zigzag(std::int32_t v) {
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
std::int32_t unzigzag(std::uint32_t v) {
    return static_cast<std::int32_t>(v >> 1) ^ -static_cast<std::int32_t>(v & 1);
}

char* put_varint(char* p, std::uint32_t v) {
    while (v >= 0x80) {
        *p++ = static_cast<char>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<char>(v);
    return p;
}

std::uint32_t get_varint(const char*& p) {
    std::uint32_t v = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<std::uint8_t>(*p++);
        v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if (b < 0x80)
            return v;
    }
}

std::string_view get_text(const char*& p) {
    const std::uint32_t size = get_varint(p);
    std::string_view text(p, size);
    p += size;
    return text;
}

bool has_text(SourceRecording::Kind kind) {
    return kind != SourceRecording::END && kind != SourceRecording::NEXT_STATEMENT;
}

bool has_first_line(SourceRecording::Kind kind) {
    return kind == SourceRecording::ZELSCAN_COMMENT || kind == SourceRecording::NEXT_STATEMENT;
}

bool is_message(SourceRecording::Kind kind) {
    return kind == SourceRecording::MESSAGE || kind == SourceRecording::CLOSE_MESSAGE ||
           kind == SourceRecording::ZELSCAN_COMMENT;
}

// Thrown out of the preprocessor when a message held back ends the reading
// (a fatal message, or no room to record it): the reading that the
// recording stands for would have ended there.
struct ReadingHeld {};

}  // namespace

SourceRecording::~SourceRecording() {
    for (Block* b = first_; b != nullptr;) {
        Block* next = b->next;
        host_.release(b);
        b = next;
    }
}

// A record goes into the last block if it fits there, else into a new one
// with twice the room of the one before (up to BLOCK_ROOM_MAX), or as much
// as the record needs.
bool SourceRecording::reserve(std::size_t more) {
    if (last_ != nullptr && last_->room - last_->used >= more)
        return true;
    std::size_t room = last_ == nullptr                    ? FIRST_ROOM
                       : last_->room >= BLOCK_ROOM_MAX / 2 ? BLOCK_ROOM_MAX
                                                           : last_->room * 2;
    if (room < more)
        room = more;
    auto* block = static_cast<Block*>(host_.allocate(sizeof(Block) + room));
    if (block == nullptr)
        return false;
    block->next = nullptr;
    block->used = 0;
    block->room = room;
    (last_ == nullptr ? first_ : last_->next) = block;
    last_ = block;
    return true;
}

// Once the reading is over the blocks are gathered into one of the exact
// size (a small file's recording then costs its bytes and one block), the
// texts of the files moving with them.
bool SourceRecording::trim() {
    if (first_ == nullptr || (first_ == last_ && last_->room - last_->used <= last_->room / 16))
        return true;
    auto* whole = static_cast<Block*>(host_.allocate(sizeof(Block) + size_));
    if (whole == nullptr)
        return false;
    whole->next = nullptr;
    whole->used = 0;
    whole->room = size_;
    for (Block* b = first_; b != nullptr;) {
        const std::size_t base = whole->used;
        std::memcpy(whole->bytes() + base, b->bytes(), b->used);
        whole->used += b->used;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            File& f = files_[i];
            const char* const from = b->bytes();
            if (f.name < from || f.name >= from + b->used)
                continue;
            f.name = whole->bytes() + base + (f.name - from);
        }
        Block* next = b->next;
        host_.release(b);
        b = next;
    }
    first_ = last_ = whole;
    return true;
}

// The number of the position's file; the previous record's file is tried
// first, then the others (a recording names a handful of files).
std::uint32_t SourceRecording::file_number(const Position& at, bool& is_new) {
    is_new = false;
    auto same = [&](const File& f) {
        return f.name_size == at.file_name.size() && f.path_size == at.host_path.size() &&
               std::memcmp(f.name, at.file_name.data(), f.name_size) == 0 &&
               std::memcmp(f.path(), at.host_path.data(), f.path_size) == 0;
    };
    if (last_file_ != UINT32_MAX && same(files_[last_file_]))
        return last_file_;
    for (std::uint32_t i = 0; i < files_.size(); ++i) {
        if (same(files_[i]))
            return i;
    }
    is_new = true;
    return static_cast<std::uint32_t>(files_.size());
}

namespace {

char* put_text(char* p, std::string_view text) {
    p = put_varint(p, static_cast<std::uint32_t>(text.size()));
    if (!text.empty())
        std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

}  // namespace

bool SourceRecording::add(Kind kind, const Position& at, std::string_view text, int code,
                          int severity, std::int32_t first_line) {
    bool is_new = false;
    const std::uint32_t file = file_number(at, is_new);
    std::size_t room = RECORD_HEAD_MAX + text.size();
    if (is_new)
        room += 10 + at.file_name.size() + at.host_path.size();
    if (!reserve(room))
        return false;

    char* const start = last_->bytes() + last_->used;
    char* p = start;
    char* tag = p++;
    std::uint8_t bits = kind;
    if (file != last_file_) {
        bits |= NEW_FILE;
        p = put_varint(p, file);
        if (is_new) {
            File f{};
            f.name_size = static_cast<std::uint16_t>(at.file_name.size());
            f.path_size = static_cast<std::uint32_t>(at.host_path.size());
            p = put_text(p, at.file_name);
            f.name = p - f.name_size;
            p = put_text(p, at.host_path);
            files_.push_back(f);
        }
    }
    const std::int64_t distance = static_cast<std::int64_t>(at.line) - last_line_;
    if (distance >= -NEAR_LINES && distance <= NEAR_LINES) {
        bits |= static_cast<std::uint8_t>((distance + NEAR_LINES + 1) << 4);
    } else {
        p = put_varint(p, zigzag(static_cast<std::int32_t>(distance)));
    }
    *tag = static_cast<char>(bits);
    if (is_message(kind)) {
        p = put_varint(p, zigzag(code));
        *p++ = static_cast<char>(severity);
    }
    if (has_first_line(kind))
        p = put_varint(p, zigzag(first_line));
    if (has_text(kind))
        p = put_text(p, text);
    const auto written = static_cast<std::size_t>(p - start);
    last_->used += written;
    size_ += written;
    last_file_ = file;
    last_line_ = at.line;
    return true;
}

bool SourceRecording::next(Cursor& cursor, Record& record) const {
    if (cursor.block == nullptr) {
        cursor.block = first_;
        cursor.offset = 0;
    }
    while (cursor.block != nullptr && cursor.offset >= cursor.block->used) {
        cursor.block = cursor.block->next;
        cursor.offset = 0;
    }
    if (cursor.block == nullptr) {
        cursor.block = last_;  // stays at the end
        cursor.offset = last_ != nullptr ? last_->used : 0;
        return false;
    }
    const char* const start = cursor.block->bytes() + cursor.offset;
    const char* p = start;
    const auto bits = static_cast<std::uint8_t>(*p++);
    record.kind = static_cast<Kind>(bits & KIND_MASK);
    if ((bits & NEW_FILE) != 0) {
        cursor.file = get_varint(p);
        if (cursor.file == cursor.files_seen) {
            get_text(p);  // the file's texts, named here first
            get_text(p);
            ++cursor.files_seen;
        }
    }
    const int near = bits >> 4;
    if (near != 0)
        cursor.line += near - NEAR_LINES - 1;
    else
        cursor.line += unzigzag(get_varint(p));
    const File& f = files_[cursor.file];
    record.file = cursor.file;
    record.at = Position{std::string_view(f.name, f.name_size),
                         std::string_view(f.path(), f.path_size), cursor.line};
    record.code = 0;
    record.severity = 0;
    if (is_message(record.kind)) {
        record.code = unzigzag(get_varint(p));
        record.severity = static_cast<std::uint8_t>(*p++);
    }
    record.first_line = has_first_line(record.kind) ? unzigzag(get_varint(p)) : 0;
    record.text = has_text(record.kind) ? get_text(p) : std::string_view();
    cursor.offset += static_cast<std::size_t>(p - start);
    return true;
}

SourceRecording* SourceRecordings::make() {
    void* block = host_.allocate(sizeof(SourceRecording));
    return block != nullptr ? new (block) SourceRecording(host_) : nullptr;
}

void SourceRecordings::release(SourceRecording* recording) {
    if (recording == nullptr)
        return;
    recording->~SourceRecording();
    host_.release(recording);
}

void SourceRecordings::keep(SourceRecording* recording) {
    SourceFile* file = recording->source;
    release(take(file));
    recording->kept_before = nullptr;
    recording->kept_after = first_;
    if (first_ != nullptr)
        first_->kept_before = recording;
    first_ = recording;
    file->recording = recording;
}

SourceRecording* SourceRecordings::take(SourceFile* file) {
    SourceRecording* recording = file->recording;
    if (recording == nullptr)
        return nullptr;
    file->recording = nullptr;
    (recording->kept_before != nullptr ? recording->kept_before->kept_after : first_) =
        recording->kept_after;
    if (recording->kept_after != nullptr)
        recording->kept_after->kept_before = recording->kept_before;
    recording->kept_before = recording->kept_after = nullptr;
    return recording;
}

void SourceRecordings::clear() {
    while (first_ != nullptr)
        release(take(first_->source));
}

SourceReader::SourceReader(Program& program) : program_(program) {}

SourceReader::~SourceReader() {
    if (std::uncaught_exceptions() > unwinding_at_open_) {
        // A fatal message is ending the run: the preprocessor goes quietly
        // with the reader, and so does a recording not yet kept.
        program_.recordings.release(recording_);
        return;
    }
    finish();
}

// Events while reading live. Kept ones go into the recording before they
// are delivered: a fatal message does not return. Held ones are recorded
// alone, and a fatal one ends the reading there.
bool SourceReader::note(SourceRecording::Kind kind, const Position& at, std::string_view text,
                        int code, int severity, std::int32_t first_line) {
    const bool closing = messages_ == Messages::CLOSING_KEPT || messages_ == Messages::CLOSING_HELD;
    const SourceRecording::Kind as =
        closing && kind == SourceRecording::MESSAGE ? SourceRecording::CLOSE_MESSAGE : kind;
    switch (messages_) {
        case Messages::DELIVERED:
            return true;
        case Messages::DELIVERED_AND_KEPT:
        case Messages::CLOSING_KEPT:
            keep(as, at, text, code, severity, first_line);
            return true;
        case Messages::HELD:
        case Messages::CLOSING_HELD:
            hold(as, at, text, code, severity, first_line);
            if (messages_ == Messages::HELD && kind == SourceRecording::MESSAGE &&
                severity == SEVERITY_FATAL)
                throw ReadingHeld{};
            return false;
    }
    return true;
}

void SourceReader::message(int code, int severity, const Position& at, std::string_view text) {
    if (note(SourceRecording::MESSAGE, at, text, code, severity))
        program_.message(code, severity, at, text);
}

void SourceReader::unknown_directive(const Position& at, std::string_view text) {
    if (note(SourceRecording::UNKNOWN_DIRECTIVE, at, text))
        program_.unknown_directive(at, text);
}

void SourceReader::zelscan_comment(const Position& at, std::string_view text, CommentScope scope,
                                   std::int32_t first_line) {
    if (note(SourceRecording::ZELSCAN_COMMENT, at, text, static_cast<int>(scope), 0, first_line))
        program_.zelscan_comment(at, text, scope, first_line);
}

void SourceReader::next_statement(const Position& at, std::int32_t first_line) {
    if (note(SourceRecording::NEXT_STATEMENT, at, {}, 0, 0, first_line))
        program_.next_statement(at, first_line);
}

// Which files the run reads is noted at once, whichever pass is to give the
// reading's messages: the note is a set, and only the reports look at it.
void SourceReader::file_opened(const InputFile& file) {
    program_.file_opened(file);
}

// While the pass reads, a record that finds no room is error 200 at once,
// as any allocation of the pass would be. Closing reports nothing fatal, so
// a close message that finds no room cuts the recording short instead.
void SourceReader::keep(SourceRecording::Kind kind, const Position& at, std::string_view text,
                        int code, int severity, std::int32_t first_line) {
    if (recording_->add(kind, at, text, code, severity, first_line))
        return;
    if (kind == SourceRecording::CLOSE_MESSAGE) {
        recording_->cut_short = true;
        return;
    }
    program_.no_memory();
}

// Once the pass has stopped reading, a record that finds no room ends the
// reading there: the replay ends with error 200 at that point.
void SourceReader::hold(SourceRecording::Kind kind, const Position& at, std::string_view text,
                        int code, int severity, std::int32_t first_line) {
    if (recording_->add(kind, at, text, code, severity, first_line))
        return;
    recording_->cut_short = true;
    if (messages_ == Messages::HELD)
        throw ReadingHeld{};
}

bool SourceReader::record(SourceFile* file) {
    finish();
    unwinding_at_open_ = std::uncaught_exceptions();
    recording_ = program_.recordings.make();
    if (recording_ == nullptr)
        program_.no_memory();
    recording_->source = file;
    mode_ = Mode::RECORDING;
    messages_ = Messages::DELIVERED_AND_KEPT;
    at_end_ = false;
    if (reader_.open(program_.host, file->path, program_.source_options(), *this) != PP_OK) {
        recording_->open_failed = true;
        at_end_ = true;
        return false;
    }
    return true;
}

bool SourceReader::replay(SourceFile* file) {
    finish();
    unwinding_at_open_ = std::uncaught_exceptions();
    at_end_ = false;
    recording_ = program_.recordings.take(file);
    if (recording_ == nullptr) {
        mode_ = Mode::LIVE;
        messages_ = Messages::DELIVERED;
        if (reader_.open(program_.host, file->path, program_.source_options(), *this) != PP_OK) {
            at_end_ = true;
            return false;
        }
        return true;
    }
    mode_ = Mode::REPLAY;
    cursor_ = SourceRecording::Cursor{};
    at_ = Position{};
    at_file_ = 0;
    names_.clear();
    if (!recording_->open_failed)
        return true;
    // The messages of the failed opening.
    SourceRecording::Record r;
    while (recording_->next(cursor_, r))
        deliver(r);
    at_end_ = true;
    return false;
}

bool SourceReader::read_line(char* buffer) {
    if (mode_ == Mode::REPLAY)
        return read_replayed(buffer);
    return read_live(buffer);
}

bool SourceReader::read_live(char* buffer) {
    buffer[0] = '\0';
    if (at_end_ || !reader_.is_open())
        return false;
    std::size_t length = 0;
    const int status = reader_.read_source_line(buffer, PP_UPPER_CASE, &length);
    if (status != PP_OK) {
        at_end_ = true;
        buffer[0] = '\0';
        if (mode_ == Mode::RECORDING) {
            keep(SourceRecording::END, pp_position(reader_.get()));
            // An exhausted heap is fatal even where the larger block would
            // serve.
            if (!recording_->trim())
                program_.no_memory();
        }
        return false;
    }
    if (mode_ == Mode::RECORDING)
        keep(SourceRecording::LINE, pp_position(reader_.get()), std::string_view(buffer, length));
    return true;
}

void SourceReader::deliver(const SourceRecording::Record& r) {
    switch (r.kind) {
        case SourceRecording::UNKNOWN_DIRECTIVE:
            program_.unknown_directive(r.at, r.text);
            break;
        case SourceRecording::ZELSCAN_COMMENT:
            program_.zelscan_comment(r.at, r.text, static_cast<CommentScope>(r.code), r.first_line);
            break;
        case SourceRecording::NEXT_STATEMENT:
            program_.next_statement(r.at, r.first_line);
            break;
        default:
            program_.message(r.code, r.severity, r.at, r.text);
            break;
    }
}

bool SourceReader::read_replayed(char* buffer) {
    buffer[0] = '\0';
    if (at_end_)
        return false;
    SourceRecording::Record r;
    while (recording_->next(cursor_, r)) {
        switch (r.kind) {
            case SourceRecording::LINE:
                std::memcpy(buffer, r.text.data(), r.text.size());
                buffer[r.text.size()] = '\0';
                at_ = r.at;
                at_file_ = r.file;
                return true;
            case SourceRecording::END:
                at_ = r.at;
                at_file_ = r.file;
                at_end_ = true;
                if (recording_->cut_short)
                    program_.no_memory();
                return false;
            case SourceRecording::MESSAGE:
            case SourceRecording::UNKNOWN_DIRECTIVE:
            case SourceRecording::ZELSCAN_COMMENT:
            case SourceRecording::NEXT_STATEMENT:
                deliver(r);
                break;
            case SourceRecording::CLOSE_MESSAGE:
                break;
        }
    }
    // The recording stops before its end: the memory to record the rest was
    // wanting.
    at_end_ = true;
    if (recording_->cut_short)
        program_.no_memory();
    return false;
}

Position SourceReader::position() const {
    switch (mode_) {
        case Mode::REPLAY:
            return at_;
        case Mode::LIVE:
        case Mode::RECORDING:
            return reader_.position();
        case Mode::CLOSED:
            break;
    }
    return Position{};
}

// Each file of a recording is interned once: the recording keeps the entry
// the declaration pass had interned for it.
InternedName* SourceReader::file_name() {
    if (mode_ == Mode::REPLAY) {
        if (at_file_ >= names_.size())
            names_.resize(at_file_ + 1, nullptr);
        InternedName*& name = names_[at_file_];
        if (name == nullptr)
            name = recording_->interned(at_file_);
        if (name == nullptr)
            name = mdl_intern_name(program_, at_.file_name, at_.host_path);
        return name;
    }
    const Position at = position();
    if (live_name_ == nullptr || at.file_name != live_file_ || at.host_path != live_path_)
        seen_name(mdl_intern_name(program_, at.file_name, at.host_path));
    return live_name_;
}

void SourceReader::seen_name(InternedName* name) {
    live_name_ = name;
    if (name == nullptr)
        return;
    live_file_ = name->text;
    live_path_ = name->host_path;
    if (mode_ == Mode::RECORDING && recording_ != nullptr)
        recording_->set_interned_last(name);
}

void SourceReader::know_name(InternedName* name) {
    const Position at = position();
    if (name != nullptr && at.file_name == name->text && at.host_path == name->host_path)
        seen_name(name);
}

std::string_view SourceReader::main_host_path() const {
    if (mode_ == Mode::REPLAY || !reader_.is_open())
        return {};
    return reader_.get()->frames[0].host_path;
}

void SourceReader::finish() {
    switch (mode_) {
        case Mode::RECORDING:
            finish_recording();
            break;
        case Mode::REPLAY:
            finish_replay();
            break;
        case Mode::LIVE:
            reader_.close();
            break;
        case Mode::CLOSED:
            break;
    }
    mode_ = Mode::CLOSED;
    messages_ = Messages::DELIVERED;
}

// Where the pass stopped before the end, its closing closes the files still
// open, from the top of the source stack down, and reports those that fail,
// as closing the preprocessor does; they are read on from the text they
// hold. Then the rest is read with its messages held, and the preprocessor
// closed: what a second reading to the end and its closing would report.
void SourceReader::finish_recording() {
    SourceRecording* recording = recording_;
    if (!recording->open_failed) {
        if (!at_end_) {
            messages_ = Messages::DELIVERED;
            pp_close_files(reader_.get());
            read_rest_held();
        } else {
            messages_ = Messages::CLOSING_KEPT;
            reader_.close();
        }
    }
    recording_ = nullptr;
    program_.recordings.keep(recording);
}

void SourceReader::read_rest_held() {
    messages_ = Messages::HELD;
    try {
        Preprocessor* pp = reader_.get();
        char line[PP_LINE_SIZE];
        std::size_t length = 0;
        while (pp_read_source_line(pp, line, PP_UPPER_CASE, &length) == PP_OK)
            hold(SourceRecording::LINE, pp_position(pp), std::string_view(line, length));
        hold(SourceRecording::END, pp_position(pp));
        if (!recording_->trim())
            recording_->cut_short = true;
        messages_ = Messages::CLOSING_HELD;
        reader_.close();
    } catch (const ReadingHeld&) {
        reader_.abandon();
    }
    at_end_ = true;
}

void SourceReader::finish_replay() {
    if (recording_ == nullptr)
        return;
    SourceRecording::Record r;
    while (recording_->next(cursor_, r)) {
        if (r.kind == SourceRecording::CLOSE_MESSAGE)
            deliver(r);
    }
    program_.recordings.release(recording_);
    recording_ = nullptr;
    names_.clear();
}

}  // namespace zs
