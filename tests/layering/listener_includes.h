// Never compiled: a listener's includes, for the test that the layer check
// rejects the platform and the runner there and takes the system's headers.
#include <microhttpd.h>
#include "platform/files/file_source.h"
#include "runner/app.h"
#include "outlets/web/sse_text.h"
#include "events/program_events.h"
