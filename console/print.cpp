#include <string>
#include <utility>

#include "console/console.h"
#include "console/file_table.h"

namespace console {

namespace {

constexpr int zone_width = 14;

// Columns from the cursor to the right edge; none in the pending-wrap state.
int free_columns(int column) { return Screen::columns - (column - 1); }

int blanks_to_next_zone(int column) { return zone_width - (column - 1) % zone_width; }

}  // namespace

// A number that is not open is refused when the statement writes.
void Console::select_file_output(int number) { selected_file_ = number; }

void Console::print_text(std::string_view text, Ending ending) { print_statement(text, ending, true); }

// Templates have no fit rule: their text simply wraps at the right edge.
void Console::print_formatted(std::string_view template_text, const Number& value, Ending ending) {
  print_statement(format_template(template_text, value), ending, false);
}

void Console::print_reading(std::string_view template_text, const Number& value, Ending ending) {
  print_statement(reading_text(template_text, value), ending, false);
}

void Console::print_integer(std::int32_t n, Ending ending) { print_text(number_text(n) + " ", ending); }

// The file choice holds for this one statement; a file line has no width,
// so nothing is fitted or wrapped there.
void Console::print_statement(std::string_view text, Ending ending, bool fit_rule) {
  const int file = std::exchange(selected_file_, 0);
  if (file != 0) {
    files_->write_text(file, text);
    end_file_statement(file, ending);
    return;
  }
  const int column = screen_.raw_cursor_column();
  if (fit_rule && static_cast<int>(text.size()) > free_columns(column) && column != 1) {
    screen_.line_end();
  }
  for (const char c : text) {
    screen_.put_character(static_cast<std::uint8_t>(c));
  }
  end_screen_statement(ending);
}

void Console::end_screen_statement(Ending ending) {
  if (ending == Ending::line_end) {
    screen_.line_end();
  } else if (ending == Ending::next_zone) {
    const int column = screen_.raw_cursor_column();
    const int pad = blanks_to_next_zone(column);
    if (free_columns(column) >= pad + zone_width) {
      for (int i = 0; i < pad; ++i) screen_.put_character(' ');
    } else {
      screen_.line_end();
    }
  }
}

void Console::end_file_statement(int file, Ending ending) {
  if (ending == Ending::line_end) {
    files_->write_line_end(file);
  } else if (ending == Ending::next_zone) {
    files_->write_text(file, std::string(static_cast<std::size_t>(blanks_to_next_zone(files_->column(file) + 1)), ' '));
  }
}

}  // namespace console
