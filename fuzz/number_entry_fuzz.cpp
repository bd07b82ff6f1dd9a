// Typed numbers and entries: the scanner, the parser and the three entry
// conversions take any text without crashing, and the scanner never reaches
// past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/entry_conversion.h"
#include "console/fault.h"
#include "console/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const console::NumberScan scan = console::scan_number(text);
  if (scan.length > text.size()) std::abort();
  if (!scan.has_digits && scan.value != 0.0) std::abort();

  try {
    console::parse_number(text);
  } catch (const console::Fault&) {
  }
  console::convert_text_entry(text);
  console::convert_integer_entry(text);
  console::convert_single_entry(text);
  return 0;
}
