#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace console {

// Why a typed entry was refused; the entry dialogue answers each with its
// own lines before asking again.
enum class EntryRefusal { redo_from_start, overflow };

template <typename T>
using EntryResult = std::variant<T, EntryRefusal>;

// One text item: leading blanks, tabs and line feeds and trailing blanks
// dropped, the item ending at a comma unless it is quoted.
EntryResult<std::string> convert_text_entry(std::string_view entry);
// One number, rounded to the nearest integer (halves to even).
EntryResult<std::int16_t> convert_integer_entry(std::string_view entry);
// One number, rounded to single precision.
EntryResult<float> convert_single_entry(std::string_view entry);

}  // namespace console
