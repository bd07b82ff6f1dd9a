/*
 * Checks and reads one line of text as a single JSON object, using a small recursive-descent
 * Parser that walks a string_view with one position, at_. object_line takes the opening brace,
 * then members_of_object, elements_of_array and value call one another down through nested objects
 * and arrays, and only blanks may follow the closing brace. Only the top-level members are kept,
 * in a map by name; nested values are checked and then dropped. Numbers, strings and escapes
 * follow JSON's grammar, and any failure turns the whole line into none.
 */
#include "chartview/json_line.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace chartview {
namespace {

// Deeper nesting than any events line has is refused, so that no line can
// exhaust the stack.
constexpr int deepest_nesting = 16;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<JsonMembers> object_line() {
    JsonMembers members;
    skip_blanks();
    // The top object counts as depth 1, so with deepest_nesting at 16 a value may open at most 15
    // more levels inside it.
    if (!take('{') || !members_of_object(&members, 1)) return std::nullopt;
    skip_blanks();
    if (at_ != text_.size()) return std::nullopt;
    return members;
  }

 private:
  bool at_end() const { return at_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[at_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  bool take_word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  void skip_blanks() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n')) ++at_;
  }

  // After the opening brace; members go to `members` when it is given.
  bool members_of_object(JsonMembers* members, int depth) {
    skip_blanks();
    if (take('}')) return true;
    for (;;) {
      skip_blanks();
      std::string name;
      JsonValue value;
      if (!string(name)) return false;
      skip_blanks();
      if (!take(':') || !this->value(value, depth)) return false;
      // A repeated name keeps the later value; nested objects pass nullptr, so their members are
      // parsed and discarded.
      if (members) (*members)[name] = std::move(value);
      skip_blanks();
      if (take('}')) return true;
      if (!take(',')) return false;
    }
  }

  bool elements_of_array(int depth) {
    skip_blanks();
    if (take(']')) return true;
    for (;;) {
      JsonValue ignored;
      if (!value(ignored, depth)) return false;
      skip_blanks();
      if (take(']')) return true;
      if (!take(',')) return false;
    }
  }

  bool value(JsonValue& value, int depth) {
    using Kind = JsonValue::Kind;
    skip_blanks();
    const char c = peek();
    if (c == '{' || c == '[') {
      // Refused before the bracket is taken, so the recursion stops at deepest_nesting levels
      // whatever the line holds.
      if (depth >= deepest_nesting) return false;
      ++at_;
      value.kind = c == '{' ? Kind::object : Kind::array;
      return c == '{' ? members_of_object(nullptr, depth + 1) : elements_of_array(depth + 1);
    }
    if (c == '"') {
      value.kind = Kind::string;
      return string(value.text);
    }
    // take_word compares exact letters only: "truex" takes "true" and then fails where the caller
    // expects ',' or '}'.
    if (take_word("true") || take_word("false")) {
      value.kind = Kind::boolean;
      value.boolean = c == 't';
      return true;
    }
    if (take_word("null")) {
      value.kind = Kind::null;
      return true;
    }
    // Anything else must be a number; a stray character such as '}' fails there, so an empty value
    // is refused.
    value.kind = Kind::number;
    return number(value.number);
  }

  // JSON's number grammar: an optional minus, digits without a leading
  // zero, an optional fraction and exponent.
  bool number(double& number) {
    const std::size_t start = at_;
    take('-');
    // A leading 0 takes no further digits, so "01" parses as 0 and the '1' then fails in the
    // caller.
    if (!take('0') && !digits()) return false;
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, number);
    // from_chars must use exactly the span the grammar accepted; a value too large for a double,
    // such as 1e400, is reported as out of range and refused.
    return error == std::errc() && end == text_.data() + at_ && std::isfinite(number);
  }

  bool digits() {
    const std::size_t start = at_;
    while (peek() >= '0' && peek() <= '9') ++at_;
    return at_ > start;
  }

  bool string(std::string& text) {
    if (!take('"')) return false;
    for (;;) {
      if (at_end()) return false;
      const char c = text_[at_++];
      if (c == '"') return true;
      // Raw control characters below 0x20 are refused, as JSON requires; other bytes, non-ASCII
      // ones included, are copied as they come.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        text += c;
      } else if (!escape(text)) {
        return false;
      }
    }
  }

  bool escape(std::string& text) {
    if (at_end()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"': case '\\': case '/': text += c; return true;
      case 'b': text += '\b'; return true;
      case 'f': text += '\f'; return true;
      case 'n': text += '\n'; return true;
      case 'r': text += '\r'; return true;
      case 't': text += '\t'; return true;
      case 'u': return unicode_escape(text);
      default: return false;
    }
  }

  bool hex4(std::uint32_t& code) {
    // from_chars on an unsigned type takes no sign, and the end check requires all four characters
    // to be hex digits.
    if (text_.size() - at_ < 4) return false;
    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
    if (error != std::errc() || end != text_.data() + at_ + 4) return false;
    at_ += 4;
    return true;
  }

  // \uXXXX, a surrogate pair taken together, written as UTF-8.
  bool unicode_escape(std::string& text) {
    std::uint32_t code = 0;
    if (!hex4(code)) return false;
    // A low surrogate is accepted only right after a high one.
    if (code >= 0xDC00 && code <= 0xDFFF) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (!take_word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(text, code);
    return true;
  }

  static void append_utf8(std::string& text, std::uint32_t code) {
    auto byte = [](std::uint32_t b) { return static_cast<char>(b); };
    if (code < 0x80) {
      text += byte(code);
    } else if (code < 0x800) {
      // U+00E9 becomes 0xC3 0xA9: 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29.
      text += byte(0xC0 | (code >> 6));
      text += byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text += byte(0xE0 | (code >> 12));
      text += byte(0x80 | ((code >> 6) & 0x3F));
      text += byte(0x80 | (code & 0x3F));
    } else {
      text += byte(0xF0 | (code >> 18));
      text += byte(0x80 | ((code >> 12) & 0x3F));
      text += byte(0x80 | ((code >> 6) & 0x3F));
      text += byte(0x80 | (code & 0x3F));
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<JsonMembers> parse_json_object_line(std::string_view line) { return Parser(line).object_line(); }

}  // namespace chartview
