#include "console/line_editor.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "console/fault.h"
#include "console/screen.h"

namespace console {
namespace {

constexpr std::size_t longest_entry = 255;
constexpr std::size_t tab_width = 8;

bool in_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Shows the text cursor while the editor runs and hides it however the
// editor ends.
class TextCursorShown {
 public:
  explicit TextCursorShown(Screen& screen) : screen_(screen) {}
  ~TextCursorShown() { screen_.set_text_cursor(TextCursor::hidden); }
  TextCursorShown(const TextCursorShown&) = delete;
  TextCursorShown& operator=(const TextCursorShown&) = delete;

 private:
  Screen& screen_;
};

class LineEditor {
 public:
  LineEditor(Screen& screen, const std::function<void()>& beep)
      : screen_(screen),
        beep_(beep),
        start_column_(screen.raw_cursor_column()),
        line_rows_{screen.raw_cursor_row()} {}

  std::string run(const NextKey& next_key) {
    TextCursorShown shown(screen_);
    show_cursor_shape();
    for (Key key = next_key(); key != keys::enter; key = next_key()) {
      if (key.is_character()) {
        character_key(key);
      } else {
        extended_key(key);
      }
      place_cursor();
    }
    position_ = entry_.size();
    place_cursor();
    return entry_;
  }

 private:
  void character_key(Key key) {
    if (key == keys::ctrl_c) throw UserBreak();
    if (key == keys::backspace) {
      if (position_ > 0) --position_;
      erase(position_, 1);
    } else if (key == keys::tab) {
      for (std::size_t n = tab_width - position_ % tab_width; n > 0; --n) type(' ');
    } else if (key == keys::esc) {
      position_ = 0;
      erase(0, entry_.size());
    } else {
      type(key.as_character());
    }
  }

  void extended_key(Key key) {
    if (key == keys::ctrl_break) throw UserBreak();
    if (key == keys::left) {
      if (position_ > 0) --position_;
    } else if (key == keys::right) {
      if (position_ < entry_.size()) {
        ++position_;
      } else {
        type(' ');
      }
    } else if (key == keys::home) {
      position_ = 0;
    } else if (key == keys::end) {
      position_ = entry_.size();
    } else if (key == keys::ctrl_left) {
      while (position_ > 0 && !in_word(entry_[position_ - 1])) --position_;
      while (position_ > 0 && in_word(entry_[position_ - 1])) --position_;
    } else if (key == keys::ctrl_right) {
      while (position_ < entry_.size() && in_word(entry_[position_])) ++position_;
      while (position_ < entry_.size() && !in_word(entry_[position_])) ++position_;
    } else if (key == keys::del) {
      erase(position_, 1);
    } else if (key == keys::ctrl_end) {
      erase(position_, entry_.size() - position_);
    } else if (key == keys::insert) {
      insert_ = !insert_;
      show_cursor_shape();
    } else if (!keys::is_function_key(key)) {
      beep_();
    }
  }

  // A character typed at the editing position: over the one there in
  // overtype mode, pushing the rest right in insert mode.
  void type(char c) {
    bool replaces = !insert_ && position_ < entry_.size();
    if (!replaces && entry_.size() == longest_entry) {
      beep_();
      return;
    }
    if (replaces) {
      entry_[position_] = c;
      draw(position_);
    } else {
      entry_.insert(position_, 1, c);
      redraw_from(position_, entry_.size());
    }
    ++position_;
  }

  void erase(std::size_t from, std::size_t count) {
    if (from >= entry_.size()) return;
    std::size_t old_size = entry_.size();
    entry_.erase(from, count);
    redraw_from(from, old_size);
  }

  // Draws the entry from a position on, and blanks the cells that a shorter
  // entry no longer covers.
  void redraw_from(std::size_t from, std::size_t old_size) {
    for (std::size_t i = from; i < std::max(old_size, entry_.size()); ++i) draw(i);
  }

  void draw(std::size_t i) {
    std::size_t line = line_of(i);
    make_line(line);
    screen_.move_cursor(line_rows_[line], column_of(i));
    screen_.put_character(static_cast<std::uint8_t>(i < entry_.size() ? entry_[i] : ' '));
  }

  // The screen holds the entry in lines of 80 cells, the first beginning at
  // the column where the editor started.
  std::size_t offset(std::size_t i) const { return static_cast<std::size_t>(start_column_ - 1) + i; }
  std::size_t line_of(std::size_t i) const { return offset(i) / Screen::columns; }
  int column_of(std::size_t i) const { return static_cast<int>(offset(i) % Screen::columns) + 1; }

  // A new line of the entry comes from a line end after the last one, so it
  // scrolls the screen as printing would; lines in the scroll region move up
  // with it, a line on the bottom row stays.
  void make_line(std::size_t line) {
    while (line_rows_.size() <= line) {
      int last_row = line_rows_.back();
      screen_.move_cursor(last_row, 1);
      screen_.line_end();
      int new_row = screen_.raw_cursor_row();
      if (new_row <= last_row) {
        for (int& row : line_rows_) {
          if (row < screen_.rows()) --row;
        }
      }
      line_rows_.push_back(new_row);
    }
  }

  // Right after a character in column 80 the cursor waits in the
  // pending-wrap column of that line; the next line is made only when a
  // character needs it.
  void place_cursor() {
    std::size_t line = line_of(position_);
    if (line < line_rows_.size()) {
      screen_.move_cursor(line_rows_[line], column_of(position_));
    } else {
      screen_.move_cursor(line_rows_.back(), Screen::pending_wrap_column);
    }
  }

  void show_cursor_shape() { screen_.set_text_cursor(insert_ ? TextCursor::lower_half : TextCursor::underline); }

  Screen& screen_;
  const std::function<void()>& beep_;
  int start_column_;
  std::vector<int> line_rows_;
  std::string entry_;
  std::size_t position_ = 0;
  bool insert_ = false;
};

}  // namespace

std::string edit_line(Screen& screen, const NextKey& next_key, const std::function<void()>& beep) {
  return LineEditor(screen, beep).run(next_key);
}

}  // namespace console
