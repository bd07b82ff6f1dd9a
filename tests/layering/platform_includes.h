// Never compiled: a platform part's includes, for the test that the layer
// check rejects the listeners and the runner there and takes the system's
// headers.
#include <sys/io.h>
#include "outlets/web/web_server.h"
#include "runner/options.h"
#include "platform/signals/wake_up.h"
#include "board/board.h"
