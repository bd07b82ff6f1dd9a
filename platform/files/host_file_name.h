#pragma once

#include <optional>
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

// The other way: a text in the character set `codeset` (a command line's)
// as PC characters; none when it is not well formed in that set or holds a
// character that no printable PC character shows.
std::optional<std::string> pc_text_in_codeset(std::string_view host_text, std::string_view codeset);
// The same from the character set of the user's locale.
std::optional<std::string> pc_text_from_host(std::string_view host_text);

}  // namespace platform
