#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "outlets/ship/shipper.h"
#include "record_index/host_files.h"
#include "runner/options.h"

namespace runner {

// The shipper that --ship asks for, none without it; it tells what an
// administrator must know on standard error, after the program's name.
std::unique_ptr<outlets::ship::Shipper> start_shipper(const HostOptions& options, const std::string& program_name,
                                                      record_index::HostFiles& files);

// Ships the files to the store at url, one after the other, each from its
// checkpoint to its end, trying again while the store does not answer; a
// progress line on a terminal. A termination signal (SIGTERM, SIGINT or
// SIGHUP) stops it, each file's place kept for the next time. Returns the
// exit status: 0 when every file was shipped whole, 1 when one was not (a
// signal, a file that cannot be read).
int backfill(std::string_view program_name, const std::string& url, const std::vector<std::string>& files);

}  // namespace runner
