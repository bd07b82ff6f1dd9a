/*
 * Maps each of the 256 PC character codes to the Unicode character it shows, and converts both
 * ways between texts of such codes and UTF-8. cp437_to_unicode is the one mapping: the UTF-8
 * encoder, the text converters and the reverse lookup all go through it, so the two directions
 * cannot disagree. decode_utf8 reads one sequence and moves a shared position past it, and
 * cp437_text_from_utf8 depends on that to step through its input.
 */
#include "console/cp437.h"

#include <array>

namespace console {
namespace {

// Codes 0 to 31 and 127 to 255; codes 32 to 126 are ASCII.
constexpr std::array<char32_t, 32> low_symbols = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

// Indexed by code minus 128, so it covers codes 128 to 255; code 127 has its own constant below.
constexpr std::array<char32_t, 128> high_characters = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

constexpr char32_t house = 0x2302;  // code 127

}  // namespace

// Splits the codes into four ranges: 0 to 31 from low_symbols, 32 to 126 as themselves, 127 as
// house, and 128 to 255 from high_characters.
char32_t cp437_to_unicode(std::uint8_t code) {
  if (code < 32) return low_symbols[code];
  if (code < 127) return code;
  if (code == 127) return house;
  // For example, code 0x80 reads index 0 and code 0xFF reads index 127, the last one.
  return high_characters[code - 128];
}

// Every value cp437_to_unicode returns is below 0x10000, so one to three bytes are enough and
// there is no four-byte branch.
std::string cp437_to_utf8(std::uint8_t code) {
  const char32_t c = cp437_to_unicode(code);
  std::string text;
  if (c < 0x80) {
    text += char(c);
  } else if (c < 0x800) {
    // For example, 0xE9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
    text += char(0xC0 | (c >> 6));
    text += char(0x80 | (c & 0x3F));
  } else {
    text += char(0xE0 | (c >> 12));
    text += char(0x80 | ((c >> 6) & 0x3F));
    text += char(0x80 | (c & 0x3F));
  }
  return text;
}

std::string cp437_text_to_utf8(std::string_view pc_text) {
  std::string utf8;
  for (const char c : pc_text) utf8 += cp437_to_utf8(static_cast<std::uint8_t>(c));
  return utf8;
}

// Searches upward from 32 and returns the first match, so codes 0 to 31 are never returned: a
// space comes back as code 32, not as code 0, which also shows a blank.
std::optional<std::uint8_t> cp437_from_unicode(char32_t character) {
  for (int code = 32; code < 256; ++code) {
    if (cp437_to_unicode(std::uint8_t(code)) == character) return std::uint8_t(code);
  }
  return std::nullopt;
}

std::string cp437_text_from_utf8(std::string_view utf8) {
  std::string text;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> point = decode_utf8(utf8, at);
    // On failure decode_utf8 leaves the position where it was, so the loop must stop here or it
    // would never end; everything from the bad sequence on is dropped.
    if (!point) break;
    const std::optional<std::uint8_t> code = cp437_from_unicode(*point);
    text += code ? static_cast<char>(*code) : '?';
  }
  return text;
}

std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& position) {
  if (position >= text.size()) return std::nullopt;
  const auto lead = std::uint8_t(text[position]);
  int continuation = 0;
  char32_t c = 0;
  char32_t smallest = 0;
  // The lead byte sets how many continuation bytes follow, which of its own bits carry value, and
  // the smallest value that needs this length.
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    continuation = 1, c = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    continuation = 2, c = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    continuation = 3, c = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  // The sequence must fit whole: with 5 bytes, position 3 and 2 continuation bytes, only 2 bytes
  // remain after the lead, so none is returned.
  if (text.size() - position <= std::size_t(continuation)) return std::nullopt;
  for (int i = 1; i <= continuation; ++i) {
    const auto byte = std::uint8_t(text[position + std::size_t(i)]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are not characters.
  if (c < smallest || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
  // The position moves only on success, so a caller can tell where decoding stopped.
  position += std::size_t(continuation) + 1;
  return c;
}

}  // namespace console
