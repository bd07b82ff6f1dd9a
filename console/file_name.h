#pragma once

#include <string>
#include <string_view>

namespace console {

// Throws Fault "Device unavailable" for a PC device name (LPT1: and the
// like) and "Bad file name" for a name that is not acceptable as a file
// name.
void check_file_name(std::string_view name);

// The host path of a drive-letter name: the drive letter is dropped (the
// host has one tree of files) and backslashes separate directories.
std::string host_path(std::string_view name);

}  // namespace console
