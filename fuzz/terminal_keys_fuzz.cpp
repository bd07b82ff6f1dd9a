// What a terminal sends, in pieces: the decoder gives at most one key for
// each character typed, and once the sequence wait is over it holds nothing
// back. Every escape sequence read whole uses at least its Esc and never more
// than was typed.
//
// Input: the typed characters, one byte each, except that a byte 0xFF ends a
// piece whose next arrives after the sequence wait, 0xFE one whose next
// arrives within the Alt window, and any other byte of 0xF0 or more starts a
// code point of up to 20 bits (its low four bits and the next two bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/key_decoder.h"

namespace {

constexpr std::uint8_t piece_end_apart = 0xFF, piece_end_together = 0xFE;

struct Piece {
  std::u32string typed;
  bool next_apart = true;
};

std::vector<Piece> typed_pieces(const std::uint8_t* data, std::size_t size) {
  std::vector<Piece> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == piece_end_apart || data[i] == piece_end_together) {
      pieces.back().next_apart = data[i] == piece_end_apart;
      pieces.emplace_back();
    } else if (data[i] < 0xF0 || i + 2 >= size) {
      pieces.back().typed += char32_t{data[i]};
    } else {
      pieces.back().typed += char32_t((data[i] & 0x0Fu) << 16 | data[i + 1] << 8 | data[i + 2]);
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
    const auto key = platform::decode_escape(rest, false);
    if (!key || key->length < 1 || key->length > rest.size()) std::abort();
    rest.remove_prefix(key->length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::KeyDecoder decoder;
  auto now = platform::KeyDecoder::Clock::time_point{};
  std::size_t characters = 0, keys = 0;
  for (const Piece& piece : typed_pieces(data, size)) {
    check_whole_sequences(piece.typed);
    characters += piece.typed.size();
    decoder.add(piece.typed, now);
    keys += decoder.take_keys(now).size();
    now += piece.next_apart ? 2 * platform::KeyDecoder::sequence_wait : platform::KeyDecoder::alt_window / 2;
  }
  keys += decoder.take_keys(now).size();
  if (keys > characters) std::abort();
  if (!decoder.take_keys(now + platform::KeyDecoder::sequence_wait).empty()) std::abort();
  return 0;
}
