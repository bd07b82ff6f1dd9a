#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The character each PC character code shows. Code 0 shows as a blank and
// codes 1 to 31 and 127 as their screen symbols (smileys, arrows, ...).
char32_t cp437_to_unicode(std::uint8_t code);

// The UTF-8 text of a PC character as it shows on the screen.
std::string cp437_to_utf8(std::uint8_t code);
// The same for a text of PC characters.
std::string cp437_text_to_utf8(std::string_view pc_text);

// The printable PC character (32 to 255) that shows the given character.
std::optional<std::uint8_t> cp437_from_unicode(char32_t character);
// A UTF-8 text in the PC characters that show it, '?' for a character
// they have none for; the text ends at a sequence that is not UTF-8.
std::string cp437_text_from_utf8(std::string_view utf8);

// Decodes one UTF-8 sequence at text[position] and advances position past
// it; none when the bytes are not well-formed UTF-8.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& position);

}  // namespace console
