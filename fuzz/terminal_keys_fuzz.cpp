// What a terminal sends, in pieces: the decoder gives at most one key for
// each character typed, and once the sequence wait is over it holds nothing
// back. Every escape sequence read whole uses at least its Esc and never more
// than was typed.
//
// Input: the typed characters, one byte each, except that a byte 0xFF ends a
// piece (the next arrives after the sequence wait) and a byte of 0xF0 or more
// starts a code point of up to 20 bits (its low four bits and the next two
// bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/terminal/escape_sequences.h"
#include "host/terminal/key_decoder.h"

namespace {

constexpr std::uint8_t piece_end = 0xFF;

std::vector<std::u32string> typed_pieces(const std::uint8_t* data, std::size_t size) {
  std::vector<std::u32string> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == piece_end) {
      pieces.emplace_back();
    } else if (data[i] < 0xF0 || i + 2 >= size) {
      pieces.back() += char32_t{data[i]};
    } else {
      pieces.back() += char32_t((data[i] & 0x0Fu) << 16 | data[i + 1] << 8 | data[i + 2]);
      i += 2;
    }
  }
  return pieces;
}

void check_whole_sequences(std::u32string_view rest) {
  while (!rest.empty()) {
    if (rest.front() != U'\x1b') {
      rest.remove_prefix(1);
      continue;
    }
    const auto key = host::decode_escape(rest, false);
    if (!key || key->length < 1 || key->length > rest.size()) std::abort();
    rest.remove_prefix(key->length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::KeyDecoder decoder;
  auto now = host::KeyDecoder::Clock::time_point{};
  std::size_t characters = 0, keys = 0;
  for (const std::u32string& piece : typed_pieces(data, size)) {
    check_whole_sequences(piece);
    characters += piece.size();
    decoder.add(piece, now);
    keys += decoder.take_keys(now).size();
    now += 2 * host::KeyDecoder::sequence_wait;
  }
  keys += decoder.take_keys(now).size();
  if (keys > characters) std::abort();
  if (!decoder.take_keys(now + host::KeyDecoder::sequence_wait).empty()) std::abort();
  return 0;
}
