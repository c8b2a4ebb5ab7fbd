// zelpp: shows a file as the checker's preprocessor delivers it.
#include "driver/session.h"
#include "driver/zelpp.h"
#include "platform/native_host.h"

int main(int argc, char** argv) {
    zs::NativeHost host;
    zs::Session session(host);
    const zs::NativeArguments args(argc, argv);
    return zs::drv_zelpp(session, args.count(), args.values());
}
