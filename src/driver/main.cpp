// zelscan: checks a ZEL program across procedure boundaries.
#include "driver/driver.h"
#include "driver/session.h"
#include "platform/native_host.h"

int main(int argc, char** argv) {
    zs::NativeHost host;
    zs::Session session(host);
    const zs::NativeArguments args(argc, argv);
    return zs::drv_run(session, args.count(), args.values());
}
