#pragma once

#include <memory>
#include <string>

#include "outlets/ship/shipper.h"
#include "record_index/host_files.h"
#include "runner/options.h"

namespace runner {

// The shipper that --ship asks for, none without it; it tells what an
// administrator must know on standard error, after the program's name.
std::unique_ptr<outlets::ship::Shipper> start_shipper(const HostOptions& options, const std::string& program_name,
                                                      record_index::HostFiles& files);

}  // namespace runner
