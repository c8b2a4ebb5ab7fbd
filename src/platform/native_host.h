// The host of the platform the program is built for, and its command line,
// so that the mains name neither.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/windows_host.h"
#else
#include "platform/posix_host.h"
#endif

namespace zs {

#ifdef _WIN32
using NativeHost = WindowsHost;
#else
using NativeHost = PosixHost;
#endif

/// The program's arguments as UTF-8 text: on POSIX the bytes of `argv`; on
/// Windows the wide command line turned into UTF-8, since `argv` there
/// holds only what the ANSI code page can show.
class NativeArguments {
  public:
    NativeArguments(int argc, char** argv);
    int count() const { return static_cast<int>(values_.size()) - 1; }
    /// argv[0] to argv[count - 1], then null.
    const char* const* values() const { return values_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<const char*> values_;
};

}  // namespace zs
