/*
 * Serves finished recordings read-only over the web until SIGTERM, SIGINT or SIGHUP arrives. The
 * ending signals are blocked before the server is built, so any thread started after that inherits
 * the block and the main thread's sigwait takes the signal. The previous mask is restored on both
 * the normal path and the error path.
 */
#include "runner/recordings_server.h"

#include <signal.h>

#include <iostream>
#include <stdexcept>

#include "outlets/web/serve_address.h"
#include "outlets/web/web_server.h"
#include "platform/error_line.h"
#include "platform/files/record_files.h"
#include "runner/options.h"

namespace runner {
namespace {

// The signals that end the serving; blocked, so that only the wait for
// them takes them.
sigset_t ending_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
  return signals;
}

}  // namespace

void check_recordings_serving(const RecordingsServing& serving) {
  check_serve_options(outlets::web::parse_serve_address(serving.serve), serving.serve_auth);
}

int serve_recordings(std::string_view program_name, const RecordingsServing& serving) {
  const std::string name(program_name);
  const sigset_t signals = ending_signals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &signals, &previous);
  // Anything derived from std::runtime_error that is thrown while the settings are read or the
  // server starts gives exit status 2.
  try {
    platform::RecordFiles files;
    outlets::web::ServerSettings settings;
    settings.address = outlets::web::parse_serve_address(serving.serve);
    settings.program_name = name;
    settings.version = MODEL627_VERSION;
    if (!serving.serve_auth.empty()) settings.credentials = outlets::web::load_credentials(serving.serve_auth);
    // With a store URL no local files are served; store_url is passed either way and is empty when
    // there is no store.
    if (serving.store.empty()) {
      settings.files = &files;
      settings.review_paths = serving.files;
    }
    settings.store_url = serving.store;
    settings.live = false;
    outlets::web::WebServer server(settings);
    std::cerr << name << ": serving " << server.url() << '\n';
    int taken = 0;
    // Blocks until one of the three signals arrives, and which one is not used. The server is
    // destroyed as the try block ends, before the mask is put back.
    sigwait(&signals, &taken);
  } catch (const std::runtime_error& error) {
    platform::print_error_line(name, error.what());
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return 2;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return 0;
}

}  // namespace runner
