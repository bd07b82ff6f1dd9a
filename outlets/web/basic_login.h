#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace outlets::web {

// The user and password of an Authorization header of the Basic scheme
// (named in any case), decoded to their every byte; none for any other
// scheme or a value that is not one.
std::optional<std::pair<std::string, std::string>> basic_login(std::string_view authorization);

}  // namespace outlets::web
