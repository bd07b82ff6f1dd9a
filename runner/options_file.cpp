/*
 * Expands each --options=FILE argument into the long options its file holds, keeping each option's
 * file and line so that a later usage error can say where it came from. expand_options_files walks
 * the arguments in order and passes every other argument through with no place. For a file, it
 * reads the whole text through file_text and splits it with options_in_text, which trims each line
 * and refuses anything but a long option. The result keeps the command line's order, so an option
 * given after --options overrides the file's.
 */
#include "runner/options_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "console/usage_error.h"

namespace runner {
namespace {

constexpr std::string_view options_option = "--options";
constexpr std::string_view blanks = " \t\r";

// Drops blanks at both ends: "  --a=1 \r" gives "--a=1", and an all-blank line gives the empty
// view. Once a first non-blank exists, a last one does too, so the length never wraps.
std::string_view trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

std::string file_text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw console::UsageError("cannot read options file " + file + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw console::UsageError("cannot read options file " + file + ": " + std::strerror(errno));
  return text.str();
}

// True for exactly "--options" or "--options=..."; an argument such as "--optionsx" is some other
// option and passes through.
bool names_options_file(std::string_view argument) {
  return argument == options_option || argument.starts_with(std::string(options_option) + "=");
}

}  // namespace

const console::Option& options_file_option() {
  static const console::Option row{
      .name = options_option,
      .argument = "FILE",
      .help = "more of these options, one per line; a line that starts with # is a comment; later options win",
  };
  return row;
}

std::vector<PlacedArgument> options_in_text(std::string_view text, const std::string& file) {
  std::vector<PlacedArgument> options;
  // Every line is counted, blank and comment lines included, so a place matches the file's own
  // numbering: for "# c\n--a=1\n" the one option is placed at FILE:2.
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // A last line with no newline is still read, and a final newline empties the text, so the loop
    // ends without an extra empty line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    PlacedArgument option{std::string(line), file + ":" + std::to_string(number)};
    // A file naming another file could name itself: one level only.
    if (!line.starts_with("--") || names_options_file(line)) {
      const std::string what = names_options_file(line) ? "--options is not taken inside an options file"
                                                        : "'" + option.text + "' is not a long option (--NAME=VALUE)";
      throw console::UsageError(placed_message(option, what));
    }
    options.push_back(std::move(option));
  }
  return options;
}

std::vector<PlacedArgument> expand_options_files(std::span<const std::string_view> arguments) {
  std::vector<PlacedArgument> expanded;
  for (std::string_view argument : arguments) {
    if (!names_options_file(argument)) {
      expanded.push_back({std::string(argument), {}});
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string file(equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1));
    // A bare --options finds no '=', so its file name is empty and refused here; the name is never
    // taken from the next argument.
    if (file.empty()) throw console::UsageError("option --options needs a file name");
    std::vector<PlacedArgument> options = options_in_text(file_text(file), file);
    expanded.insert(expanded.end(), options.begin(), options.end());
  }
  return expanded;
}

std::string placed_message(const PlacedArgument& argument, const std::string& message) {
  return argument.place.empty() ? message : argument.place + ": " + message;
}

}  // namespace runner
