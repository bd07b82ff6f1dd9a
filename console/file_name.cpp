/*
 * Checks a PC-style file name before a file is opened, and turns it into a host path.
 * check_file_name throws Fault for device names, names with no base part and forbidden characters.
 * host_path drops the drive letter and uses forward slashes. Both use drive_length, so they agree
 * on what counts as a drive.
 */
#include "console/file_name.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "console/fault.h"

namespace console {
namespace {

constexpr std::array<std::string_view, 9> device_names = {
    "KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

bool names_device(std::string_view name) {
  // Only four characters followed by a colon at index 4 can name a device: "LPT1:" and "lpt1:x"
  // match, while "LPT1" and "LPT10:" do not.
  if (name.size() < 5 || name[4] != ':') return false;
  return std::any_of(device_names.begin(), device_names.end(),
                     [&](std::string_view device) { return equal_ignoring_case(name.substr(0, 4), device); });
}

std::size_t drive_length(std::string_view name) {
  bool has_drive = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
  return has_drive ? 2 : 0;
}

// The base name and extension: what follows the drive and the last directory
// separator.
std::string_view base_name(std::string_view name) {
  name.remove_prefix(drive_length(name));
  // Either separator ends a directory part, so mixed names such as "A/B\C" give the base "C".
  std::size_t separator = name.find_last_of("/\\");
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

bool refused_anywhere(char c) {
  return static_cast<unsigned char>(c) < 32 || c == '"' || c == '*' || c == '?';
}

bool refused_in_base_name(char c) {
  // These characters are refused only in the base name; the drive's colon has already been
  // stripped off by base_name.
  return std::string_view("+,:;<=>[]|").find(c) != std::string_view::npos;
}

}  // namespace

void check_file_name(std::string_view name) {
  if (names_device(name)) throw Fault(fault_message::device_unavailable);
  std::string_view base = base_name(name);
  // A name that is only a drive or ends in a separator, such as "C:" or "DIR\", has an empty base
  // and is refused.
  if (base.empty() || std::any_of(name.begin(), name.end(), refused_anywhere) ||
      std::any_of(base.begin(), base.end(), refused_in_base_name)) {
    throw Fault(fault_message::bad_file_name);
  }
}

// For example, "C:\DIR\A.TXT" becomes "DIR/A.TXT".
std::string host_path(std::string_view name) {
  std::string path(name.substr(drive_length(name)));
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace console
