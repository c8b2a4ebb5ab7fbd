// The command line of the platform (see native_host.h).
#include "platform/native_host.h"

namespace zs {

NativeArguments::NativeArguments(int argc, char** argv) {
#ifdef _WIN32
    words_ = plat_windows_arguments();
#endif
    if (words_.empty())
        words_.assign(argv, argv + argc);
    for (const std::string& w : words_)
        values_.push_back(w.c_str());
    values_.push_back(nullptr);
}

}  // namespace zs
