// zelscan: checks a ZEL program across procedure boundaries.
#include "driver/driver.h"
#include "driver/session.h"
#include "platform/posix_host.h"

int main(int argc, char** argv) {
    zs::PosixHost host;
    zs::Session session(host);
    return zs::drv_run(session, argc, argv);
}
