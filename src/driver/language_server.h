// The driver's side of the language server (`zelscan --lsp`): each check is
// a whole run of `drv_run` on a fresh session over the host the server
// gives (the editor's texts over the folder's files), its findings and
// cross-reference data taken by the server; and the server itself is run
// on the process's standard input and output.
#pragma once

#include "lsp/check.h"

namespace zs {

class Host;
class Session;
struct LongOptions;

/// One check: `zelscan ARGS` run in process over `host`.
CheckOutcome drv_check(Host& host, const CheckRequest& request);

/// Serves the protocol on the session's host until the client says exit
/// or goes away; the log goes to --log's file. Returns the exit status:
/// 0 after shutdown, 1 without it, 2 when the log cannot be opened.
int drv_serve(Session& session, const LongOptions& options);

}  // namespace zs
