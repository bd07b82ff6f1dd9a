/*
 * Converts text between PC characters and the host's character set. Plain ASCII passes through
 * unchanged. Otherwise PC text goes through UTF-8 and then through iconv into the locale's set,
 * and host text comes back through UTF-8, each character mapped to a PC code. The user's set is
 * read from the environment's LC_CTYPE, not from the locale the process has chosen.
 */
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
  // Falls back to UTF-8 when the environment's locale cannot be built.
  if (users == locale_t(nullptr)) return "UTF-8";
  // Copied before freelocale, since the string that nl_langinfo_l returns belongs to the locale.
  std::string codeset = nl_langinfo_l(CODESET, users);
  freelocale(users);
  return codeset;
}

bool plain_ascii(std::string_view text) {
  // Cast to unsigned because char may be signed, which would hide bytes above 127.
  return std::none_of(text.begin(), text.end(), [](char c) { return std::uint8_t(c) > 127; });
}

// ANSI_X3.4-1968 is how glibc names plain ASCII, the C locale's set.
bool is_utf8_stand_in(std::string_view codeset) { return codeset == "UTF-8" || codeset == "ANSI_X3.4-1968"; }

// The text from one character set in another; none when iconv refuses it,
// the text unchanged when iconv does not know the sets (as Linux spells
// names).
std::optional<std::string> recoded(std::string_view text, std::string_view from, std::string_view to) {
  const iconv_t conversion = iconv_open(std::string(to).c_str(), std::string(from).c_str());
  if (conversion == iconv_t(-1)) return std::string(text);
  // Closes the conversion on every return.
  const std::unique_ptr<void, int (*)(iconv_t)> closer(conversion, iconv_close);
  std::string in(text);
  // Four output bytes for each input byte: a 10-byte name gets a 40-byte buffer.
  std::string out(in.size() * 4, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  // Any iconv failure, such as a malformed input or a character the target lacks, gives none.
  if (iconv(conversion, &in_at, &in_left, &out_at, &out_left) == std::size_t(-1)) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

std::string converted(const std::string& utf8, std::string_view codeset) {
  std::optional<std::string> out = recoded(utf8, "UTF-8", codeset);
  if (!out) throw console::Fault(console::fault_message::bad_file_name);
  return *out;
}

std::optional<std::string> pc_text_of_utf8(std::string_view utf8) {
  std::string pc;
  for (std::size_t position = 0; position < utf8.size();) {
    const std::optional<char32_t> character = console::decode_utf8(utf8, position);
    // One malformed sequence, or one character with no PC code, rejects the whole text.
    if (!character) return std::nullopt;
    const std::optional<std::uint8_t> code = console::cp437_from_unicode(*character);
    if (!code) return std::nullopt;
    pc += static_cast<char>(*code);
  }
  return pc;
}

}  // namespace

std::string name_in_codeset(std::string_view pc_name, std::string_view codeset) {
  if (plain_ascii(pc_name)) return std::string(pc_name);
  const std::string utf8 = console::cp437_text_to_utf8(pc_name);
  // UTF-8 is already the host's form, so iconv is not needed.
  if (is_utf8_stand_in(codeset)) return utf8;
  return converted(utf8, codeset);
}

std::string host_file_name(std::string_view pc_name) { return name_in_codeset(pc_name, users_codeset()); }

std::optional<std::string> pc_text_in_codeset(std::string_view host_text, std::string_view codeset) {
  if (plain_ascii(host_text)) return std::string(host_text);
  if (is_utf8_stand_in(codeset)) return pc_text_of_utf8(host_text);
  // Text in another set is first recoded to UTF-8, then mapped as above.
  const std::optional<std::string> utf8 = recoded(host_text, codeset, "UTF-8");
  if (!utf8) return std::nullopt;
  return pc_text_of_utf8(*utf8);
}

std::optional<std::string> pc_text_from_host(std::string_view host_text) {
  return pc_text_in_codeset(host_text, users_codeset());
}

}  // namespace platform
