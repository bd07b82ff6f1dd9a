/*
 * Builds JSON text by appending to strings. json_string quotes and escapes one UTF-8 value.
 * JsonObject keeps an open body that starts as "{", and each typed setter adds one member to it
 * through member. str closes the brace on a copy and leaves the body open. The number, array and
 * object setters insert their value text as it is given.
 */
#include "host/events_file/json_object.h"

#include <cstdio>

namespace host {

std::string json_string(std::string_view utf8) {
  std::string quoted = "\"";
  for (char c : utf8) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (code < 0x20 || code == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", code);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

JsonObject& JsonObject::member(std::string_view name, std::string_view json_value) {
  // body_ is exactly "{" until the first member is added, so a comma goes only before the second
  // and later members.
  if (body_.size() > 1) body_ += ',';
  body_ += json_string(name);
  body_ += ':';
  body_ += json_value;
  return *this;
}

JsonObject& JsonObject::text(std::string_view name, std::string_view utf8) { return member(name, json_string(utf8)); }

JsonObject& JsonObject::integer(std::string_view name, std::int64_t value) {
  return member(name, std::to_string(value));
}

JsonObject& JsonObject::boolean(std::string_view name, bool value) { return member(name, value ? "true" : "false"); }

JsonObject& JsonObject::number(std::string_view name, std::string_view json_number) {
  return member(name, json_number);
}

// str() closes the inner object's brace on a copy, so the inner object itself can still take
// members afterwards.
JsonObject& JsonObject::object(std::string_view name, const JsonObject& value) { return member(name, value.str()); }

JsonObject& JsonObject::array(std::string_view name, std::string_view json_array) {
  return member(name, json_array);
}

}  // namespace host
