// What a terminal sends: the characters after an Esc are read as keys, each
// using at least its Esc and never more than was typed; any other character
// is a PC key or nothing.
//
// Input: the typed characters, one byte each, except that a byte of 0xF0 or
// more starts a code point of up to 20 bits (its low four bits and the next
// two bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/terminal/escape_sequences.h"
#include "host/terminal/terminal_keys.h"

namespace {

std::u32string typed_characters(const std::uint8_t* data, std::size_t size) {
  std::u32string typed;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] < 0xF0 || i + 2 >= size) {
      typed += char32_t{data[i]};
    } else {
      typed += char32_t((data[i] & 0x0Fu) << 16 | data[i + 1] << 8 | data[i + 2]);
      i += 2;
    }
  }
  return typed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u32string typed = typed_characters(data, size);
  std::u32string_view rest(typed);
  while (!rest.empty()) {
    if (rest.front() != U'\x1b') {
      host::key_from_character(rest.front());
      rest.remove_prefix(1);
      continue;
    }
    const host::EscapeKey key = host::decode_escape(rest);
    if (key.length < 1 || key.length > rest.size()) std::abort();
    rest.remove_prefix(key.length);
  }
  return 0;
}
