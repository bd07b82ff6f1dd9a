#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace chartview {

// One member's value in a line of JSON, as far as the viewer reads it: the
// members of a nested object or array are checked, not kept.
struct JsonValue {
  enum class Kind { null, boolean, number, string, object, array };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0.0;
  std::string text;  // a string's UTF-8 text
};

using JsonMembers = std::map<std::string, JsonValue, std::less<>>;

// The members of a line that is one whole JSON object (blanks around it
// allowed); none when it is anything else.
std::optional<JsonMembers> parse_json_object_line(std::string_view line);

}  // namespace chartview
