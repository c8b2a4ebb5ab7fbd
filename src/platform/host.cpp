// What every input file shares, whatever host opened it.
#include "platform/host.h"

#include <cstring>

namespace zs {

bool InputFile::read_measured_line(char* buffer, std::size_t size, std::size_t& length) {
    length = 0;
    if (!read_line(buffer, size))
        return false;
    length = std::strlen(buffer);
    return true;
}

}  // namespace zs
