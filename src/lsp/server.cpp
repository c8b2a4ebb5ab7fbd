// The language server (see server.h).
#include "lsp/server.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "base/message_code.h"
#include "base/message_entry.h"
#include "base/version.h"
#include "lsp/checked_program.h"
#include "lsp/json_rpc.h"
#include "lsp/navigation.h"
#include "lsp/project.h"
#include "lsp/protocol.h"
#include "lsp/text_lines.h"
#include "lsp/uri.h"
#include "platform/host.h"
#include "platform/overlay_host.h"
#include "reports/finding_formats.h"

namespace zs {

std::size_t HostChannel::read(char* buffer, std::size_t size) {
    return host_.read_in(buffer, size);
}

bool HostChannel::write(std::string_view bytes) {
    host_.write_out(bytes);
    return host_.flush_console();
}

namespace {

using Clock = std::chrono::steady_clock;

// The -r name of a first check, before any model tells the procedures: it
// names none (a procedure name begins with a letter), so that the check
// gets past its settings to the calls.
constexpr const char* NO_PROCEDURE = "?";
// Bytes taken from the channel at once.
constexpr std::size_t READ_SIZE = 65536;
// Longest message text a verbose log line shows.
constexpr std::size_t LOG_TEXT_MAX = 2000;

// The protocol's window message types.
constexpr int MESSAGE_ERROR = 1;
constexpr int MESSAGE_WARNING = 2;

enum class Trace { Off, Messages, Verbose };

// The trace of a word of the protocol; off for any other.
Trace trace_of(std::string_view word) {
    return word == "verbose" ? Trace::Verbose : word == "messages" ? Trace::Messages : Trace::Off;
}

// One editor document.
struct Document {
    std::string uri;
    std::string path;  // empty for a URI that names no file
    long long version = 0;
    std::string text;
};

// A check to run, with everything it reads from the server.
struct Job {
    std::string key;
    std::uint64_t generation = 0;
    std::string folder;
    std::string single;  // the file checked alone, or empty
    std::vector<std::pair<std::string, std::string>> buffers;
    std::vector<std::string> starts;
};

struct JobResult {
    std::string key;
    std::uint64_t generation = 0;
    std::shared_ptr<CheckedProgram> program;  // null when the folder holds none
    Project project;
    std::vector<std::string> starts;
    std::vector<std::string> log;
};

struct Event {
    enum class Kind { Message, BadFrame, End, Checked };
    Kind kind = Kind::End;
    Json message;
    std::string text;
    std::unique_ptr<JobResult> result;
};

// The events of the reader and the checker, for the server's thread.
class Inbox {
  public:
    void push(Event e) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(std::move(e));
        }
        ready_.notify_one();
    }
    // The next event, waiting until `deadline` at most.
    std::optional<Event> pop(std::optional<Clock::time_point> deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        auto any = [&] { return !events_.empty(); };
        if (deadline)
            ready_.wait_until(lock, *deadline, any);
        else
            ready_.wait(lock, any);
        if (events_.empty())
            return std::nullopt;
        Event e = std::move(events_.front());
        events_.pop_front();
        return e;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Event> events_;
};

bool is_exit(const Json& m) {
    return m.is_object() && !m.contains("id") && m.contains("method") && m["method"].is_string() &&
           m["method"] == "exit";
}

// Cuts the channel's input into messages until the end of the input or
// an exit notification, after which no message is read.
void read_messages(Channel& channel, Inbox& inbox) {
    RpcReader reader;
    std::string buffer(READ_SIZE, '\0');
    for (;;) {
        const std::size_t n = channel.read(buffer.data(), buffer.size());
        if (n == 0) {
            inbox.push({Event::Kind::End, {}, {}, {}});
            return;
        }
        try {
            reader.feed(std::string_view(buffer.data(), n));
            RpcFrame frame;
            while (reader.next(frame)) {
                if (frame.error) {
                    inbox.push({Event::Kind::BadFrame, {}, std::move(frame.text), {}});
                    continue;
                }
                // Nothing nested deeper than a message can be is built,
                // so no value taken can exhaust the stack.
                bool too_deep = false;
                Json message = Json::parse(
                    frame.text,
                    [&too_deep](int depth, Json::parse_event_t, Json&) {
                        too_deep = too_deep || depth > RPC_MAX_DEPTH;
                        return !too_deep;
                    },
                    false);
                if (too_deep) {
                    inbox.push({Event::Kind::BadFrame,
                                {},
                                "Parse error: nested more than " + std::to_string(RPC_MAX_DEPTH) +
                                    " levels",
                                {}});
                    continue;
                }
                const bool exit = is_exit(message);
                inbox.push({Event::Kind::Message, std::move(message), std::move(frame.text), {}});
                if (exit)
                    return;
            }
        } catch (const std::bad_alloc&) {
            inbox.push({Event::Kind::BadFrame, {}, "Out of memory reading a message", {}});
        }
    }
}

// A root ("/", "C:/") is its own folder.
std::string folder_of_path(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, std::max(slash, fmt_root_length(path)));
}

bool inside(const std::string& path, const std::string& folder) {
    if (fmt_root_length(folder) == folder.size())
        return !folder.empty() && path.size() > folder.size() &&
               path.compare(0, folder.size(), folder) == 0;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::string normal_path(const std::string& path) {
    return fmt_display_path(path, "");
}

// The check of one job: on a fresh host of the folder with the editor's
// texts over it; a program whose flags name no starting procedure is run
// with the procedures that nothing calls, as the last check found them, and
// again at once where this check's calls make them others.
std::unique_ptr<JobResult> run_job(const Job& job, const ServerOptions& options) {
    auto result = std::make_unique<JobResult>();
    result->key = job.key;
    result->generation = job.generation;
    result->starts = job.starts;
    const auto started = Clock::now();
    std::unique_ptr<Host> disk = options.folder_host ? options.folder_host(job.folder) : nullptr;
    if (disk == nullptr) {
        result->project.reason = "the files of " + job.folder + " cannot be read here";
        result->project.tell = true;
        return result;
    }
    // The editor's texts over the files on disk, afresh for each run.
    auto new_overlay = [&] {
        auto overlay = std::make_unique<OverlayHost>(*disk);
        for (const auto& [path, text] : job.buffers)
            overlay->put(path, text);
        return overlay;
    };
    std::unique_ptr<OverlayHost> overlay = new_overlay();
    result->project = job.single.empty()
                          ? lsp_find_project(*overlay)
                          : lsp_single_file_project(job.single.substr(job.single.rfind('/') + 1));
    if (!result->project.found)
        return result;
    CheckRequest request;
    request.args = result->project.args;
    request.default_starts =
        job.starts.empty() ? std::vector<std::string>{NO_PROCEDURE} : job.starts;
    CheckOutcome outcome = options.checker(*overlay, request);
    int runs = 1;
    if (outcome.took_default_starts) {
        std::vector<std::string> uncalled = lsp_uncalled_procedures(outcome.xref);
        if (outcome.walked && uncalled != request.default_starts) {
            overlay = new_overlay();
            request.default_starts = uncalled;
            outcome = options.checker(*overlay, request);
            ++runs;
        }
        if (!outcome.xref.procedures.empty() || outcome.walked)
            result->starts = std::move(uncalled);
    }
    auto program = std::make_shared<CheckedProgram>(overlay->current_folder());
    for (const OverlayHost::ReadFile& f : overlay->read_files())
        program->add_file(f.host_path, f.text);
    program->findings = std::move(outcome.findings);
    program->xref = std::move(outcome.xref);
    program->walked = outcome.walked;
    program->console = overlay->console();
    if (job.single.empty()) {
        if (!outcome.list_host_path.empty())
            program->unpositioned_file =
                program->path_of(fmt_display_path(outcome.list_host_path, program->folder()));
        else
            program->unpositioned_file = program->path_of(result->project.file);
    }
    result->program = std::move(program);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    result->log.push_back("checked " + (job.single.empty() ? job.folder : job.single) + " (" +
                          std::to_string(result->program->files().size()) + " files, " +
                          std::to_string(result->program->findings.size()) + " findings) in " +
                          std::to_string(ms) + " ms, " + std::to_string(runs) +
                          (runs == 1 ? " run" : " runs"));
    return result;
}

// One check at a time, on a thread of its own.
class Worker {
  public:
    Worker(const ServerOptions& options, Inbox& inbox)
        : options_(options), inbox_(inbox), thread_([this] { loop(); }) {}
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void start(Job job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = std::move(job);
        }
        wake_.notify_one();
    }

  private:
    void loop() {
        for (;;) {
            std::optional<Job> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || job_.has_value(); });
                if (!job_)
                    return;
                job = std::move(job_);
                job_.reset();
            }
            std::unique_ptr<JobResult> result;
            try {
                result = run_job(*job, options_);
            } catch (const std::exception& e) {
                result = std::make_unique<JobResult>();
                result->key = job->key;
                result->generation = job->generation;
                result->starts = job->starts;
                result->project.reason = std::string("the check failed: ") + e.what();
                result->project.tell = true;
            }
            inbox_.push({Event::Kind::Checked, {}, {}, std::move(result)});
        }
    }

    const ServerOptions& options_;
    Inbox& inbox_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> job_;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

// A program: a workspace folder's, or a file's checked alone.
struct ProgramState {
    std::string key;
    std::string folder;
    std::string single;
    std::uint64_t generation = 1;  // of its last change, from the server's one count
    std::uint64_t checked = 0;     // the generation of the result in force
    bool scheduled = false;
    bool running = false;
    Clock::time_point due;
    std::shared_ptr<const CheckedProgram> result;
    std::unique_ptr<Navigator> navigator;
    std::set<std::string> published;  // files whose last diagnostics were not empty
    std::vector<std::string> starts;
    std::string shown;  // the last window message
    bool idle() const { return !scheduled && !running && checked == generation; }
};

// A request that waits for a check.
struct Waiting {
    Json id;
    std::string method;
    Json params;
};

class Server {
  public:
    Server(Channel& channel, const ServerOptions& options)
        : channel_(channel), options_(options), started_(Clock::now()) {}

    int run();

  private:
    // Sending.
    void send(const Json& message);
    void respond(const Json& id, Json result);
    void fail(const Json& id, int code, const std::string& text);
    void notify(const std::string& method, Json params);
    void log(Trace level, const std::string& text);

    // Receiving.
    void handle(Event& event);
    void handle_message(const Json& message, const std::string& body);
    void request(const Json& id, const std::string& method, const Json& params);
    void notification(const std::string& method, const Json& params);
    void initialize(const Json& id, const Json& params);

    // Documents and programs.
    void open(const Json& params);
    void change(const Json& params);
    void close(const Json& params);
    std::string path_of_document(const Json& text_document) const;
    std::string folder_of(const std::string& path) const;
    void add_folder(const std::string& folder);
    void remove_folder(const std::string& folder);
    void touch(const std::string& path);
    void hurry(const std::string& path);
    void schedule(ProgramState& program, bool now);
    void update_loose();
    void drop_program(const std::string& key);
    void start_checks();
    std::optional<Clock::time_point> next_due() const;
    void checked(std::unique_ptr<JobResult> result);
    void publish(ProgramState& program);
    void tell(ProgramState& program, const std::string& text, int type);
    void clear_files(const std::set<std::string>& paths, const std::string& except_key);

    // Requests about documents.
    bool ready_for(const std::string& path);
    ProgramState* owner_of(const std::string& path);
    bool answer(const Json& id, const std::string& method, const Json& params);
    void answer_waiting();
    Json at_position(const std::string& method, const Json& params);
    Json call_hierarchy(const std::string& method, const Json& params);
    Json workspace_symbols(const Json& params);

    Renderer renderer() const { return Renderer(encoding_, uris_); }

    Channel& channel_;
    const ServerOptions& options_;
    Inbox inbox_;
    Clock::time_point started_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool done_ = false;
    bool broken_ = false;  // the channel can no longer be written
    Trace trace_ = Trace::Off;
    PositionEncoding encoding_ = PositionEncoding::Utf16;
    bool markdown_ = false;
    bool hierarchical_symbols_ = false;
    std::map<std::string, Document> documents_;  // by path (or URI, for one naming no file)
    std::map<std::string, std::string> uris_;    // by path
    std::vector<std::string> folders_;
    std::map<std::string, ProgramState> programs_;
    std::deque<Waiting> waiting_;
    bool worker_busy_ = false;
    // One count for every program, so that a program dropped and made again
    // never takes the result of a check of the one before.
    std::uint64_t changes_ = 1;  // above every program's first generation
    std::unique_ptr<Worker> worker_;
};

void Server::send(const Json& message) {
    if (broken_)
        return;
    const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (trace_ == Trace::Verbose || options_.log_file != nullptr)
        log(Trace::Verbose, "sent " + body.substr(0, LOG_TEXT_MAX));
    if (!channel_.write(rpc_frame(body))) {
        broken_ = true;
        log(Trace::Messages, "the client is gone (output failed): waiting for the input to end");
    }
}

void Server::respond(const Json& id, Json result) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::fail(const Json& id, int code, const std::string& text) {
    log(Trace::Messages, "error " + std::to_string(code) + ": " + text);
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
}

void Server::notify(const std::string& method, Json params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// Every line goes to the log file; to standard error while the trace asks.
void Server::log(Trace level, const std::string& text) {
    const bool to_err = trace_ != Trace::Off && level <= trace_ && options_.write_err;
    if (options_.log_file == nullptr && !to_err)
        return;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%6lld.%03lld] ", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    const std::string line = "zelscan: " + std::string(stamp) + text + "\n";
    if (options_.log_file != nullptr)
        options_.log_file->write(line);
    if (to_err)
        options_.write_err(line);
}

int Server::run() {
    worker_ = std::make_unique<Worker>(options_, inbox_);
    std::thread reader([&] { read_messages(channel_, inbox_); });
    log(Trace::Messages, std::string("zelscan ") + ZS_VERSION + " serving");
    // The loop ends with the reader's last message (the end of the input or
    // an exit), so the reader has ended too. Once the output has failed,
    // nothing is checked or answered any more until then.
    while (!done_) {
        std::optional<Event> event = inbox_.pop(broken_ ? std::nullopt : next_due());
        if (event)
            handle(*event);
        if (!done_ && !broken_)
            start_checks();
    }
    worker_.reset();  // the check under way runs out first
    reader.join();
    log(Trace::Messages, "exit");
    return shutdown_ && !broken_ ? 0 : 1;
}

void Server::handle(Event& event) {
    switch (event.kind) {
        case Event::Kind::End:
            log(Trace::Messages, "the input ended");
            done_ = true;
            return;
        case Event::Kind::BadFrame:
            fail(nullptr, RPC_PARSE_ERROR, event.text);
            return;
        case Event::Kind::Checked:
            checked(std::move(event.result));
            return;
        case Event::Kind::Message:
            break;
    }
    try {
        handle_message(event.message, event.text);
    } catch (const std::bad_alloc&) {
        fail(nullptr, RPC_INTERNAL_ERROR, "Out of memory");
    }
    // The reader reads nothing after an exit, so it ends the server however
    // it was written.
    if (is_exit(event.message))
        done_ = true;
}

// Rule: JSON-RPC 2.0 as the protocol uses it: a request has a method and
// an id (a number or a string), a notification a method and no id; a
// message with a result or an error and no method answers a request of the
// server's, which sends none, and is passed over.
void Server::handle_message(const Json& m, const std::string& body) {
    if (m.is_discarded()) {
        fail(nullptr, RPC_PARSE_ERROR, "Parse error: the message is no JSON");
        return;
    }
    if (!m.is_object()) {
        fail(nullptr, RPC_INVALID_REQUEST, "Invalid request: the message is no object");
        return;
    }
    const bool has_id = m.contains("id");
    const Json id = has_id ? m["id"] : Json();
    const bool good_id = id.is_number() || id.is_string();
    if (has_id && !good_id) {
        fail(nullptr, RPC_INVALID_REQUEST, "Invalid request: the id is no number or string");
        return;
    }
    if (!m.contains("jsonrpc") || m["jsonrpc"] != "2.0") {
        fail(id, RPC_INVALID_REQUEST, "Invalid request: jsonrpc must be \"2.0\"");
        return;
    }
    if (!m.contains("method")) {
        if (has_id && (m.contains("result") || m.contains("error")))
            return;
        fail(id, RPC_INVALID_REQUEST, "Invalid request: no method");
        return;
    }
    if (!m["method"].is_string()) {
        fail(id, RPC_INVALID_REQUEST, "Invalid request: the method is no string");
        return;
    }
    const std::string method = m["method"];
    const Json params = m.contains("params") ? m["params"] : Json::object();
    log(Trace::Messages, std::string(has_id ? "request " : "notification ") + method);
    if (trace_ == Trace::Verbose || options_.log_file != nullptr)
        log(Trace::Verbose, "received " + body.substr(0, LOG_TEXT_MAX));
    try {
        if (has_id)
            request(id, method, params);
        else
            notification(method, params);
    } catch (const Json::exception& e) {
        if (has_id)
            fail(id, RPC_INVALID_PARAMS, std::string("Invalid params: ") + e.what());
        else
            log(Trace::Messages, "notification " + method + " passed over: " + e.what());
    }
}

void Server::request(const Json& id, const std::string& method, const Json& params) {
    if (method == "initialize") {
        if (initialized_)
            fail(id, RPC_INVALID_REQUEST, "Invalid request: initialize was sent before");
        else
            initialize(id, params);
        return;
    }
    if (!initialized_) {
        fail(id, RPC_SERVER_NOT_INITIALIZED, "Server not initialized");
        return;
    }
    if (shutdown_) {
        fail(id, RPC_INVALID_REQUEST, "Invalid request: the server is shutting down");
        return;
    }
    if (method == "shutdown") {
        shutdown_ = true;
        // What waits is answered from the checks there are.
        while (!waiting_.empty()) {
            Waiting w = std::move(waiting_.front());
            waiting_.pop_front();
            answer(w.id, w.method, w.params);
        }
        respond(id, nullptr);
        return;
    }
    if (!params.is_object()) {
        fail(id, RPC_INVALID_PARAMS, "Invalid params: params must be an object");
        return;
    }
    if (!answer(id, method, params)) {
        // It waits: the checks it needs start at once.
        if (params.contains("textDocument"))
            hurry(path_of_document(params.at("textDocument")));
        waiting_.push_back({id, method, params});
    }
}

void Server::notification(const std::string& method, const Json& params) {
    if (method == "exit") {
        done_ = true;
        return;
    }
    if (!initialized_ || shutdown_)
        return;  // dropped, as the protocol says
    if (method == "initialized") {
        for (const std::string& folder : folders_)
            schedule(programs_[folder], true);
    } else if (method == "textDocument/didOpen") {
        open(params);
    } else if (method == "textDocument/didChange") {
        change(params);
    } else if (method == "textDocument/didClose") {
        close(params);
    } else if (method == "textDocument/didSave") {
        touch(path_of_document(params.at("textDocument")));
    } else if (method == "workspace/didChangeWatchedFiles") {
        for (auto& [key, program] : programs_)
            schedule(program, false);
    } else if (method == "workspace/didChangeWorkspaceFolders") {
        const Json& event = params.at("event");
        for (const Json& f : event.at("removed"))
            if (auto path = lsp_path_of_uri(f.at("uri").get<std::string>()))
                remove_folder(normal_path(*path));
        for (const Json& f : event.at("added"))
            if (auto path = lsp_path_of_uri(f.at("uri").get<std::string>()))
                add_folder(normal_path(*path));
        update_loose();
    } else if (method == "$/setTrace") {
        trace_ = trace_of(params.at("value").get<std::string>());
    } else if (method == "$/cancelRequest") {
        const Json& id = params.at("id");
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (it->id == id) {
                fail(id, RPC_REQUEST_CANCELLED, "Request cancelled");
                waiting_.erase(it);
                break;
            }
        }
    }
    // Any other notification ("$/" ones included) is passed over.
}

// Rule: the encoding is the first of the client's that the server knows,
// in the client's order of preference; UTF-16 when it names none. What the
// client leaves out, or gives in a form the protocol does not have, counts
// as not given.
void Server::initialize(const Json& id, const Json& params) {
    if (!params.is_object()) {
        fail(id, RPC_INVALID_PARAMS, "Invalid params: params must be an object");
        return;
    }
    auto child = [](const Json* j, const char* key) -> const Json* {
        return j != nullptr && j->is_object() && j->contains(key) ? &(*j)[key] : nullptr;
    };
    const Json* capabilities = child(&params, "capabilities");
    if (const Json* list = child(child(capabilities, "general"), "positionEncodings");
        list != nullptr && list->is_array()) {
        for (const Json& e : *list) {
            if (e == "utf-16" || e == "utf-8" || e == "utf-32") {
                encoding_ = e == "utf-8"    ? PositionEncoding::Utf8
                            : e == "utf-32" ? PositionEncoding::Utf32
                                            : PositionEncoding::Utf16;
                break;
            }
        }
    }
    const Json* text = child(capabilities, "textDocument");
    if (const Json* formats = child(child(text, "hover"), "contentFormat");
        formats != nullptr && formats->is_array())
        for (const Json& f : *formats)
            markdown_ = markdown_ || f == "markdown";
    if (const Json* h = child(child(text, "documentSymbol"), "hierarchicalDocumentSymbolSupport"))
        hierarchical_symbols_ = h->is_boolean() && h->get<bool>();
    const Json* trace = child(&params, "trace");
    trace_ =
        trace != nullptr && trace->is_string() ? trace_of(trace->get<std::string>()) : Trace::Off;
    auto folder_of_uri = [this](const Json* uri) {
        if (uri != nullptr && uri->is_string())
            if (auto path = lsp_path_of_uri(uri->get<std::string>()))
                add_folder(normal_path(*path));
    };
    if (const Json* folders = child(&params, "workspaceFolders");
        folders != nullptr && folders->is_array()) {
        for (const Json& f : *folders)
            folder_of_uri(child(&f, "uri"));
    } else if (const Json* root = child(&params, "rootUri"); root != nullptr && root->is_string()) {
        folder_of_uri(root);
    } else if (const Json* path = child(&params, "rootPath");
               path != nullptr && path->is_string()) {
        add_folder(normal_path(path->get<std::string>()));
    }
    initialized_ = true;
    Json result = {
        {"capabilities",
         {{"positionEncoding", lsp_encoding_name(encoding_)},
          {"textDocumentSync",
           {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
          {"definitionProvider", true},
          {"referencesProvider", true},
          {"hoverProvider", true},
          {"documentSymbolProvider", true},
          {"workspaceSymbolProvider", true},
          {"callHierarchyProvider", true},
          {"workspace",
           {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}}}}}},
        {"serverInfo", {{"name", "zelscan"}, {"version", ZS_VERSION}}}};
    respond(id, std::move(result));
}

std::string Server::path_of_document(const Json& text_document) const {
    const std::string uri = text_document.at("uri");
    const std::optional<std::string> path = lsp_path_of_uri(uri);
    return path ? normal_path(*path) : std::string();
}

// The innermost workspace folder that holds the path; empty for none.
std::string Server::folder_of(const std::string& path) const {
    std::string best;
    for (const std::string& f : folders_)
        if (inside(path, f) && f.size() > best.size())
            best = f;
    return best;
}

void Server::add_folder(const std::string& folder) {
    if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end())
        return;
    folders_.push_back(folder);
    ProgramState& program = programs_[folder];
    program.key = folder;
    program.folder = folder;
    if (initialized_)
        schedule(program, true);
}

void Server::remove_folder(const std::string& folder) {
    folders_.erase(std::remove(folders_.begin(), folders_.end(), folder), folders_.end());
    drop_program(folder);
}

void Server::open(const Json& params) {
    const Json& td = params.at("textDocument");
    Document doc;
    doc.uri = td.at("uri");
    doc.version = td.value("version", 0LL);
    doc.text = td.at("text");
    doc.path = path_of_document(td);
    const std::string key = doc.path.empty() ? doc.uri : doc.path;
    const std::string path = doc.path;
    if (!path.empty())
        uris_[path] = doc.uri;
    documents_[key] = std::move(doc);
    if (path.empty())
        return;
    touch(path);
    update_loose();
}

// Rule: changes apply in order, each to the text the one before left; a
// change without a range replaces the whole text.
void Server::change(const Json& params) {
    const Json& td = params.at("textDocument");
    const std::string path = path_of_document(td);
    auto it = documents_.find(path.empty() ? std::string(td.at("uri")) : path);
    if (it == documents_.end())
        return;
    Document& doc = it->second;
    for (const Json& c : params.at("contentChanges")) {
        const std::string text = c.at("text");
        if (!c.contains("range")) {
            doc.text = text;
            continue;
        }
        const Json& range = c.at("range");
        const TextLines lines(doc.text);
        const std::size_t from = lines.offset(range.at("start").at("line"),
                                              range.at("start").at("character"), encoding_);
        const std::size_t to =
            lines.offset(range.at("end").at("line"), range.at("end").at("character"), encoding_);
        if (to < from)
            continue;
        doc.text.replace(from, to - from, text);
    }
    doc.version = td.value("version", doc.version);
    if (!path.empty())
        touch(path);
}

void Server::close(const Json& params) {
    const Json& td = params.at("textDocument");
    const std::string path = path_of_document(td);
    documents_.erase(path.empty() ? std::string(td.at("uri")) : path);
    if (path.empty())
        return;
    uris_.erase(path);
    touch(path);
    update_loose();
}

// A change of a file concerns the program of its folder and its own.
void Server::touch(const std::string& path) {
    if (path.empty())
        return;
    const std::string folder = folder_of(path);
    if (!folder.empty())
        schedule(programs_[folder], false);
    auto loose = programs_.find(path);
    if (loose != programs_.end())
        schedule(loose->second, false);
}

// The checks a file waits for start without the pause.
void Server::hurry(const std::string& path) {
    const std::string folder = folder_of(path);
    for (const std::string& key : {folder, path}) {
        auto it = key.empty() ? programs_.end() : programs_.find(key);
        if (it != programs_.end() && it->second.scheduled)
            it->second.due = Clock::now();
    }
}

// A change: what a check under way finds is stale, and the program is
// checked again once its edits pause (or at once).
void Server::schedule(ProgramState& program, bool now) {
    program.generation = ++changes_;
    program.due =
        Clock::now() + (now ? Clock::duration::zero()
                            : std::chrono::duration_cast<Clock::duration>(options_.debounce));
    program.scheduled = true;
}

// A source open in the editor that no folder's program reads is checked
// alone; once a folder's program reads it, the program of its own goes.
void Server::update_loose() {
    std::set<std::string> wanted;
    for (const auto& [key, doc] : documents_) {
        if (doc.path.empty() || !lsp_is_source_name(doc.path))
            continue;
        const std::string folder = folder_of(doc.path);
        if (!folder.empty()) {
            const ProgramState& f = programs_[folder];
            if (!f.result && !f.idle())
                continue;  // not known yet
            if (f.result && f.result->file_at(doc.path) != nullptr)
                continue;
        }
        wanted.insert(doc.path);
    }
    std::vector<std::string> gone;
    for (const auto& [key, program] : programs_)
        if (!program.single.empty() && wanted.count(key) == 0)
            gone.push_back(key);
    for (const std::string& key : gone)
        drop_program(key);
    for (const std::string& path : wanted) {
        if (programs_.count(path) != 0)
            continue;
        ProgramState& program = programs_[path];
        program.key = path;
        program.single = path;
        program.folder = folder_of_path(path);
        schedule(program, true);
    }
}

// Its diagnostics go with it, except where another program reads the file.
void Server::drop_program(const std::string& key) {
    auto it = programs_.find(key);
    if (it == programs_.end())
        return;
    // A check of it under way comes back to no program, and is dropped.
    std::set<std::string> published = std::move(it->second.published);
    programs_.erase(it);
    clear_files(published, key);
}

void Server::clear_files(const std::set<std::string>& paths, const std::string& except_key) {
    const Renderer r = renderer();
    for (const std::string& path : paths) {
        bool read_elsewhere = false;
        for (const auto& [key, program] : programs_)
            read_elsewhere = read_elsewhere || (key != except_key && program.result &&
                                                program.published.count(path) != 0);
        if (!read_elsewhere)
            notify("textDocument/publishDiagnostics",
                   {{"uri", r.uri(path)}, {"diagnostics", Json::array()}});
    }
}

std::optional<Clock::time_point> Server::next_due() const {
    if (worker_busy_)
        return std::nullopt;
    std::optional<Clock::time_point> due;
    for (const auto& [key, program] : programs_)
        if (program.scheduled && (!due || program.due < *due))
            due = program.due;
    return due;
}

void Server::start_checks() {
    if (worker_busy_)
        return;
    ProgramState* next = nullptr;
    const Clock::time_point now = Clock::now();
    for (auto& [key, program] : programs_)
        if (program.scheduled && program.due <= now && (next == nullptr || program.due < next->due))
            next = &program;
    if (next == nullptr)
        return;
    Job job;
    job.key = next->key;
    job.generation = next->generation;
    job.folder = next->folder;
    job.single = next->single;
    job.starts = next->starts;
    for (const auto& [key, doc] : documents_)
        if (!doc.path.empty())
            job.buffers.emplace_back(doc.path, doc.text);
    next->scheduled = false;
    next->running = true;
    worker_busy_ = true;
    log(Trace::Messages, "checking " + (job.single.empty() ? job.folder : job.single));
    worker_->start(std::move(job));
}

void Server::checked(std::unique_ptr<JobResult> result) {
    worker_busy_ = false;
    for (const std::string& line : result->log)
        log(Trace::Messages, line);
    auto it = programs_.find(result->key);
    if (it == programs_.end())
        return;
    ProgramState& program = it->second;
    program.running = false;
    program.starts = result->starts;
    if (result->generation != program.generation) {
        log(Trace::Messages, "result of " + program.key + " dropped: edited since");
        return;
    }
    if (result->program && !result->program->console.empty())
        log(Trace::Verbose, "console:\n" + result->program->console);
    program.checked = result->generation;
    program.result = result->program;
    program.navigator = result->program ? std::make_unique<Navigator>(*result->program) : nullptr;
    std::string message;
    if (!result->project.found && result->project.tell)
        message = "zelscan: " + program.folder + ": " + result->project.reason +
                  (program.single.empty() ? "; its files are checked alone" : "");
    if (!result->project.dropped.empty()) {
        message = "zelscan: " + program.folder + "/zelscan.args: the editor's checks leave out";
        for (const std::string& d : result->project.dropped)
            message += " " + d;
    }
    if (!result->project.found)
        log(Trace::Messages, program.key + ": " + result->project.reason);
    publish(program);
    if (!message.empty() && message != program.shown)
        tell(program, message, MESSAGE_WARNING);
    else if (message.empty() && !program.result)
        program.shown.clear();
    update_loose();
    answer_waiting();
}

void Server::tell(ProgramState& program, const std::string& text, int type) {
    program.shown = text;
    notify("window/showMessage", {{"type", type}, {"message", text}});
}

// Every file with diagnostics, every file that had some (now an empty
// list), every open document the check read (with its version), and the
// file a program checked alone is of.
void Server::publish(ProgramState& program) {
    const Renderer r = renderer();
    std::vector<const Finding*> unplaced;
    std::map<std::string, Json> by_file;
    if (program.result)
        by_file = r.diagnostics(*program.result, unplaced);
    std::set<std::string> paths = program.published;
    for (const auto& [path, list] : by_file)
        paths.insert(path);
    if (program.result)
        for (const auto& [key, doc] : documents_)
            if (!doc.path.empty() && program.result->file_at(doc.path) != nullptr)
                paths.insert(doc.path);
    if (!program.single.empty())
        paths.insert(program.single);  // also when its check could not read it
    for (const std::string& path : paths) {
        Json params = {{"uri", r.uri(path)}};
        auto doc = documents_.find(path);
        if (doc != documents_.end())
            params["version"] = doc->second.version;
        auto list = by_file.find(path);
        params["diagnostics"] = list != by_file.end() ? list->second : Json::array();
        notify("textDocument/publishDiagnostics", std::move(params));
    }
    program.published.clear();
    for (const auto& [path, list] : by_file)
        program.published.insert(path);
    if (!program.result)
        return;
    std::string text;
    bool error = false;
    for (const Finding* f : unplaced) {
        text += std::string(text.empty() ? "zelscan: " : "\n") + fmt_utf8(f->text) + " [" +
                msg_code_text(f->code) + "]";
        error = error || f->severity != SEVERITY_WARNING;
    }
    if (!text.empty() && text != program.shown)
        tell(program, text, error ? MESSAGE_ERROR : MESSAGE_WARNING);
    else if (text.empty())
        program.shown.clear();
}

ProgramState* Server::owner_of(const std::string& path) {
    const std::string folder = folder_of(path);
    if (!folder.empty()) {
        ProgramState& f = programs_[folder];
        if (f.result && f.result->file_at(path) != nullptr)
            return &f;
    }
    auto loose = programs_.find(path);
    return loose != programs_.end() && loose->second.result ? &loose->second : nullptr;
}

bool Server::ready_for(const std::string& path) {
    if (path.empty())
        return true;
    const std::string folder = folder_of(path);
    if (!folder.empty() && !programs_[folder].idle())
        return false;
    auto loose = programs_.find(path);
    return loose == programs_.end() || loose->second.idle();
}

// False when the request waits for a check.
bool Server::answer(const Json& id, const std::string& method, const Json& params) {
    if (method == "textDocument/definition" || method == "textDocument/references" ||
        method == "textDocument/hover" || method == "textDocument/documentSymbol" ||
        method == "textDocument/prepareCallHierarchy") {
        const std::string path = path_of_document(params.at("textDocument"));
        if (!ready_for(path) && !shutdown_)
            return false;
        respond(id, at_position(method, params));
    } else if (method == "callHierarchy/incomingCalls" || method == "callHierarchy/outgoingCalls") {
        respond(id, call_hierarchy(method, params));
    } else if (method == "workspace/symbol") {
        respond(id, workspace_symbols(params));
    } else {
        fail(id, RPC_METHOD_NOT_FOUND, "Method not found: " + method);
    }
    return true;
}

void Server::answer_waiting() {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Waiting w = *it;
        try {
            if (answer(w.id, w.method, w.params)) {
                it = waiting_.erase(it);
                continue;
            }
        } catch (const Json::exception& e) {
            fail(w.id, RPC_INVALID_PARAMS, std::string("Invalid params: ") + e.what());
            it = waiting_.erase(it);
            continue;
        }
        ++it;
    }
}

Json Server::at_position(const std::string& method, const Json& params) {
    const std::string path = path_of_document(params.at("textDocument"));
    const bool symbols = method == "textDocument/documentSymbol";
    const Json none = symbols || method == "textDocument/references" ? Json::array() : Json();
    ProgramState* program = path.empty() ? nullptr : owner_of(path);
    if (program == nullptr || !program->navigator)
        return none;
    const CheckedFile* file = program->result->file_at(path);
    if (file == nullptr)
        return none;
    const Navigator& nav = *program->navigator;
    const Renderer r = renderer();
    if (symbols) {
        Json list = Json::array();
        for (const Symbol& s : nav.document_symbols(*file)) {
            if (hierarchical_symbols_) {
                list.push_back(r.document_symbol(s));
                continue;
            }
            list.push_back(r.symbol_information(s));
            for (const Symbol& child : s.children) {
                Json c = r.symbol_information(child);
                c["containerName"] = s.name;
                list.push_back(std::move(c));
            }
        }
        return list;
    }
    const Json& position = params.at("position");
    const std::int64_t line = position.at("line");
    const std::int64_t character = position.at("character");
    if (line < 0 || character < 0 || line >= file->line_count())
        return none;
    const std::int32_t l = static_cast<std::int32_t>(line);
    const std::size_t byte =
        lsp_byte_of(file->line(l), static_cast<std::size_t>(character), encoding_);
    const Target target = nav.target_at(*file, l, byte);
    if (target.kind == Target::Kind::None)
        return none;
    if (method == "textDocument/definition") {
        const Json list = r.locations(nav.definition(target));
        return list.empty() ? Json() : list;
    }
    if (method == "textDocument/references") {
        bool declaration = false;
        if (params.contains("context"))
            declaration = params["context"].value("includeDeclaration", false);
        return r.locations(nav.references(target, declaration));
    }
    if (method == "textDocument/hover") {
        return {{"contents",
                 {{"kind", markdown_ ? "markdown" : "plaintext"},
                  {"value", nav.hover(target, markdown_)}}}};
    }
    // prepareCallHierarchy
    if (target.kind != Target::Kind::Procedure)
        return nullptr;
    const Symbol s = nav.procedure_symbol(target.index);
    if (s.file == nullptr)
        return nullptr;
    return Json::array({r.call_item(s, {{"program", program->key}, {"procedure", target.name}})});
}

Json Server::call_hierarchy(const std::string& method, const Json& params) {
    const Json& data = params.at("item").at("data");
    const std::string key = data.at("program");
    const std::string name = data.at("procedure");
    auto it = programs_.find(key);
    Json list = Json::array();
    if (it == programs_.end() || !it->second.navigator)
        return list;
    const Navigator& nav = *it->second.navigator;
    const std::optional<std::size_t> procedure = nav.procedure_named(name);
    if (!procedure)
        return list;
    const bool incoming = method == "callHierarchy/incomingCalls";
    const Renderer r = renderer();
    for (const CallGroup& g : nav.calls(*procedure, incoming)) {
        const Symbol s = nav.procedure_symbol(g.procedure);
        if (s.file == nullptr)
            continue;
        Json ranges = Json::array();
        for (const Span& span : g.spans)
            ranges.push_back(r.range(span));
        const Json item = r.call_item(s, {{"program", key}, {"procedure", s.name}});
        list.push_back({{incoming ? "from" : "to", item}, {"fromRanges", std::move(ranges)}});
    }
    return list;
}

Json Server::workspace_symbols(const Json& params) {
    const std::string query = params.value("query", std::string());
    const Renderer r = renderer();
    Json list = Json::array();
    for (const auto& [key, program] : programs_)
        if (program.navigator)
            for (const Symbol& s : program.navigator->workspace_symbols(query))
                list.push_back(r.symbol_information(s));
    return list;
}

}  // namespace

int lsp_serve(Channel& channel, const ServerOptions& options) {
    Server server(channel, options);
    return server.run();
}

}  // namespace zs
