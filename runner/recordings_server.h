#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace runner {

// What a viewer serves: finished recordings, read-only.
struct RecordingsServing {
  std::string serve;       // --serve's "[ADDRESS:]PORT", empty for the default
  std::string serve_auth;  // --serve-auth's file; empty for none
  std::vector<std::string> files;
  std::string store;  // --store's base URL: the lab's recorders from it, in place of files
};

// Checks where it would listen and who may see it; throws
// console::UsageError.
void check_recordings_serving(const RecordingsServing& serving);

// Serves the page and the review of the files until a termination signal
// (SIGTERM, SIGINT or SIGHUP) ends it, having said its URL on standard
// error; returns the exit status: 0 once ended by the signal, 2 when it
// cannot start (an address in use, a credentials file others may read).
int serve_recordings(std::string_view program_name, const RecordingsServing& serving);

}  // namespace runner
