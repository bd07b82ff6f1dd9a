#pragma once

#include <string>
#include <string_view>

namespace outlets::web {

// The one user and password that may see the view, from a file holding
// "user:password" on its first line.
struct Credentials {
  std::string user;
  std::string password;
};

// Reads the file; refuses one that is not a regular file, that its group or
// others may read or write, or that holds no "user:password". Throws
// std::runtime_error with the reason.
Credentials load_credentials(const std::string& file);

// Compares both parts in time that depends only on the lengths of the
// expected ones, so that a guess learns nothing from how long it took.
bool credentials_match(const Credentials& expected, std::string_view user, std::string_view password);

}  // namespace outlets::web
