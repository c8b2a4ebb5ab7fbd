// A session's parts, wired to each other.
#include "driver/session.h"

namespace zs {

Session::Session(Host& h)
    : host(h),
      console(h),
      diag(settings.warnings_enabled, &console),
      program(h, diag, settings),
      listing(h, diag, settings) {}

}  // namespace zs
