// The current host. Until main installs one (or when a test host has gone),
// `host()` falls back to a real host of its own, so it never hands out a
// dangling or null reference.
#include "platform/host.h"

#include <cstring>

#include "platform/posix_host.h"

namespace zs {

bool InputFile::read_measured_line(char* buffer, std::size_t size, std::size_t& length) {
    length = 0;
    if (!read_line(buffer, size))
        return false;
    length = std::strlen(buffer);
    return true;
}

namespace {
Host* current_host = nullptr;
}  // namespace

Host& host() {
    if (current_host == nullptr) {
        static PosixHost fallback;
        return fallback;
    }
    return *current_host;
}

Host* set_host(Host* h) {
    Host* previous = current_host;
    current_host = h;
    return previous;
}

}  // namespace zs
