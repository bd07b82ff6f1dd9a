// Authorization headers as the web server reads them: any text is a Basic
// login or none, and a login's user holds no colon (the first one ends it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "outlets/web/basic_login.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view header(reinterpret_cast<const char*>(data), size);
  const auto login = outlets::web::basic_login(header);
  if (login && login->first.find(':') != std::string::npos) std::abort();
  if (login && login->first.size() + login->second.size() + 1 > size) std::abort();
  return 0;
}
