#pragma once

#include <string>
#include <string_view>

namespace platform {

// A file name of PC characters as the host's file system spells it: each
// character above 127 becomes the character it shows, in the character set
// named by `codeset` (as nl_langinfo gives it). UTF-8 stands in for the
// C locale's plain ASCII, which names no characters above 127. Throws Fault
// "Bad file name" for a character the set lacks.
std::string name_in_codeset(std::string_view pc_name, std::string_view codeset);

// The same in the character set of the user's locale.
std::string host_file_name(std::string_view pc_name);

}  // namespace platform
