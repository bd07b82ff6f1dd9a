#include "platform/files/host_file_name.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <memory>

#include "console/fault.h"
#include "console/cp437.h"

namespace platform {
namespace {

// The character set of LC_CTYPE as the environment sets it, whatever the
// program itself has chosen for its own display.
std::string users_codeset() {
  const locale_t users = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
  if (users == locale_t(nullptr)) return "UTF-8";
  std::string codeset = nl_langinfo_l(CODESET, users);
  freelocale(users);
  return codeset;
}

std::string converted(const std::string& utf8, std::string_view codeset) {
  const iconv_t conversion = iconv_open(std::string(codeset).c_str(), "UTF-8");
  if (conversion == iconv_t(-1)) return utf8;  // a set iconv does not know: as Linux spells names
  const std::unique_ptr<void, int (*)(iconv_t)> closer(conversion, iconv_close);
  std::string in = utf8;
  std::string out(in.size() * 4, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  if (iconv(conversion, &in_at, &in_left, &out_at, &out_left) == std::size_t(-1)) {
    throw console::Fault(console::fault_message::bad_file_name);
  }
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

std::string name_in_codeset(std::string_view pc_name, std::string_view codeset) {
  const bool plain = std::none_of(pc_name.begin(), pc_name.end(), [](char c) { return std::uint8_t(c) > 127; });
  if (plain) return std::string(pc_name);
  const std::string utf8 = console::cp437_text_to_utf8(pc_name);
  if (codeset == "UTF-8" || codeset == "ANSI_X3.4-1968") return utf8;
  return converted(utf8, codeset);
}

std::string host_file_name(std::string_view pc_name) { return name_in_codeset(pc_name, users_codeset()); }

}  // namespace platform
