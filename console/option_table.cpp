/*
 * Finds, applies and lists the rows of an option table. take_option finds a row by long or short
 * name through find_option, checks the given value against the row's OptionValue and passes it to
 * the row's read function. option_lines builds the --help text from the rows in order: option_tag
 * gives each head, and wrapped lays out the help and default from column 24 on, breaking before
 * any word that would pass column 80.
 */
#include "console/option_table.h"

#include "console/usage_error.h"

namespace console {
namespace {

// A head of up to 22 characters leaves at least two blanks before this column; a longer head puts
// its help on the next line, indented to this column.
constexpr std::size_t help_column = 24;
constexpr std::size_t line_width = 80;

// The words of `text` from `first_column` on, on lines of at most
// line_width columns, each further line after `indent`.
std::string wrapped(std::string_view text, std::size_t first_column, std::string_view indent) {
  std::string lines;
  std::size_t column = first_column;
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Runs of blanks give empty words, which are dropped so that words are always joined by single
    // blanks.
    if (word.empty()) continue;
    // option_lines passes the indent's width as first_column, so the first word also counts as
    // starting a line: line starts get no blank and are never moved, even when longer than
    // line_width.
    const bool starts_line = column == indent.size();
    // For example, at column 75 a five-letter word needs 75 + 1 + 5 = 81 > 80, so it goes on a new
    // line after the indent.
    if (!starts_line && column + 1 + word.size() > line_width) {
      lines += "\n";
      lines += indent;
      column = indent.size();
    } else if (!starts_line) {
      lines += ' ';
      ++column;
    }
    lines += word;
    column += word.size();
  }
  return lines + "\n";
}

}  // namespace

const Option* find_option(OptionTable table, std::string_view name) {
  for (const Option& option : table) {
    // An empty short name is skipped, so an empty name cannot match a row that has no short name;
    // the first match in table order wins.
    if (option.name == name || (!option.short_name.empty() && option.short_name == name)) return &option;
  }
  return nullptr;
}

bool take_option(OptionTable table, std::string_view name, std::optional<std::string_view> value) {
  const Option* option = find_option(table, name);
  if (!option) return false;
  if (option->value == OptionValue::none && value) {
    throw UsageError("option " + std::string(name) + " takes no value");
  }
  if (option->value == OptionValue::required && !value) {
    throw UsageError("option " + std::string(name) + " needs a value");
  }
  // An optional value that was left out reaches read as "", the same as for an option that takes
  // none.
  option->read(value.value_or(""));
  return true;
}

std::string option_tag(const Option& option) {
  std::string tag = option.short_name.empty() ? "" : std::string(option.short_name) + ", ";
  tag += option.name;
  switch (option.value) {
    case OptionValue::none: break;
    // Appended piece by piece: GCC 12's optimiser warns of an overlap that
    // cannot happen in a literal plus a temporary string.
    case OptionValue::required: tag.append("=").append(option.argument); break;
    case OptionValue::optional: tag.append("[=").append(option.argument).append("]"); break;
  }
  return tag;
}

std::string option_lines(OptionTable table) {
  const std::string indent(help_column, ' ');
  std::string lines;
  for (const Option& option : table) {
    std::string help(option.help);
    if (!option.default_value.empty()) help += " (default " + option.default_value + ")";
    const std::string head = "  " + option_tag(option);
    if (head.size() + 2 <= help_column) {
      lines += head + std::string(help_column - head.size(), ' ') + wrapped(help, help_column, indent);
    } else {
      lines += head + "\n" + indent + wrapped(help, help_column, indent);
    }
  }
  return lines;
}

}  // namespace console
