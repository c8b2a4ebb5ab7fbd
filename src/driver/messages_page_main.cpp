// zs_messages_page: writes the scdoc source of zelscan-messages(7) on
// standard output. A build tool, never installed: the build runs it to make
// the page from the message tables and explanations built into zelscan, so
// the page says what --list-codes and --explain say.
#include "base/version.h"
#include "platform/native_host.h"
#include "reports/message_catalog.h"

int main() {
    zs::NativeHost host;
    host.write_out(zs::msg_render_man_page(zs::ZS_VERSION));
    return host.flush_console() ? 0 : 1;
}
