#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// One JSON object written member by member, in the order added; the text
// holds no line break, so it can stand as one line of JSON Lines.
class JsonObject {
 public:
  JsonObject& text(std::string_view name, std::string_view utf8);
  JsonObject& integer(std::string_view name, std::int64_t value);
  JsonObject& boolean(std::string_view name, bool value);
  // A number already written as JSON wants it ("12.50", "-5000.000").
  JsonObject& number(std::string_view name, std::string_view json_number);
  JsonObject& object(std::string_view name, const JsonObject& value);
  // An array already written as JSON text ("[0,1]").
  JsonObject& array(std::string_view name, std::string_view json_array);

  std::string str() const { return body_ + '}'; }

 private:
  JsonObject& member(std::string_view name, std::string_view json_value);

  std::string body_ = "{";
};

// A JSON string: quoted, with quotes, backslashes and control characters
// escaped. The text is taken to be UTF-8.
std::string json_string(std::string_view utf8);

}  // namespace host
