// The language server: the whole-program check live in the editor. It
// speaks the Language Server Protocol 3.17 over a channel (standard input
// and output), keeps the editor's texts of the open documents, and checks
// each program (a workspace folder's, or a file's alone) in process,
// publishing the diagnostics of every file of the program after each check
// and answering navigation from the check's cross-reference data.
//
// Three threads, each with its own part: a reader cuts the input into
// messages and hands them on, a checker runs one check at a time (each on a
// host of its own over the editor's texts and on a session of its own, so
// it shares nothing with the rest), and the server's own thread, the only
// one that writes to the channel and the log, handles the messages, keeps
// the documents and the programs and decides when to check. A check of a
// program starts once its edits have paused (`debounce`); an edit made
// while a check runs makes its result stale, so it is dropped and the
// program checked again. A request about a document whose program is being
// checked waits for the check (and hurries it), so navigation never reads
// a model older than the text; a cancelled request that waits is answered
// as cancelled.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lsp/check.h"

namespace zs {

class Host;
class OutputFile;

/// Where the messages come from and go to.
class Channel {
  public:
    virtual ~Channel() = default;
    /// Reads what there is, at most `size` bytes, waiting for some; 0 at
    /// the end of the input.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    /// Writes all the bytes; false once the other end is gone.
    virtual bool write(std::string_view bytes) = 0;
};

/// The channel of a host's standard input and output.
class HostChannel : public Channel {
  public:
    explicit HostChannel(Host& host) : host_(host) {}
    std::size_t read(char* buffer, std::size_t size) override;
    bool write(std::string_view bytes) override;

  private:
    Host& host_;
};

/// How the server checks and logs.
struct ServerOptions {
    /// Runs one check.
    Checker checker;
    /// A host over the files of a folder as they are now (see
    /// `Host::open_folder`); null where there is none.
    std::function<std::unique_ptr<Host>(const std::string& folder)> folder_host;
    /// The pause after the last edit before a program is checked.
    std::chrono::milliseconds debounce{200};
    /// The log file (--log), or null.
    OutputFile* log_file = nullptr;
    /// Standard error, which the log goes to while the client's trace
    /// setting asks for it; null for none.
    std::function<void(std::string_view)> write_err;
};

/// Serves one client until it says exit or goes away. Returns the exit
/// status: 0 after shutdown, 1 without it.
int lsp_serve(Channel& channel, const ServerOptions& options);

}  // namespace zs
