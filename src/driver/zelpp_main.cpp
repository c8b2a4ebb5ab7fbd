// zelpp: shows a file as the checker's preprocessor delivers it.
#include "driver/session.h"
#include "driver/zelpp.h"
#include "platform/posix_host.h"

int main(int argc, char** argv) {
    zs::PosixHost host;
    zs::Session session(host);
    return zs::drv_zelpp(session, argc, argv);
}
