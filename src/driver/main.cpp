// zelscan: checks a ZEL program across procedure boundaries.
#include "driver/driver.h"
#include "platform/host.h"
#include "platform/posix_host.h"

int main(int argc, char** argv) {
    static zs::PosixHost real_host;
    zs::set_host(&real_host);
    zs::drv_main(argc, argv);
}
