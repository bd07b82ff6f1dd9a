#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/entry_conversion.h"
#include "console/fault.h"
#include "console/file_system.h"
#include "console/host_interface.h"
#include "console/key.h"
#include "console/key_queue.h"
#include "console/numbers.h"
#include "console/operation_timing.h"
#include "console/screen.h"
#include "console/time_of_day.h"
#include "console/types.h"

namespace console {

class FileTable;

// Who is running: the fault report names the program, and only the chart
// recorder watches Ctrl+Break and Ctrl+Num Lock between its steps.
struct ProgramIdentity {
  std::string name;                  // "chartrec" or "voltmon"
  bool watches_break_keys = false;   // chart recorder
  bool reports_line_number = false;  // chart recorder: "line No line number in "
};

// The console services: one screen, one cursor, the keyboard, the clock,
// the file table and the fault report, over a host that shows them. The
// board's operations see only its timing.
class Console final : public OperationTiming {
 public:
  Console(ConsoleHost host, const GlyphSource& glyphs, FileSystem& files, ProgramIdentity identity);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const Screen& screen() const { return screen_; }
  // The screen as the program last drew it: before the end of the program
  // brought back the start-up mode, which clears the chart.
  const Screen& final_screen() const { return chart_before_end_ ? *chart_before_end_ : screen_; }
  const ProgramIdentity& identity() const { return identity_; }
  // The keys typed and not yet read.
  const KeyQueue& typed_keys() const { return keys_; }
  // Told when the pause key holds the program (true) and when the pause
  // ends (false), by a key or by a break.
  void on_pause(std::function<void(bool paused)> told) { pause_told_ = std::move(told); }

  // Text screen, keys, bell and clock.
  void hide_key_labels();
  void clear_screen();
  void locate(std::optional<int> row, std::optional<int> column);
  void print_text(std::string_view text, Ending ending = Ending::none);
  void set_color(int colour);
  int cursor_row() const;
  int cursor_column() const;
  // The next key typed if there is one, without waiting, and the next key
  // waited for.
  std::optional<Key> poll_key();
  Key wait_key();
  void beep();
  float seconds_since_midnight() override;
  std::string today_text();
  // One step of a polling loop; break keys take effect here.
  void idle();
  // One step of a polling loop that waits for the time of day to reach
  // what `reached` asks for: it may last until then.
  void idle_until(const TimeReached& reached);
  // One step of a polling loop that waits for a key alone.
  void idle_until_key();
  // Steps of a wait inside a board operation, where break keys must not
  // act.
  void idle_within_operation() override;
  void idle_within_operation_until(const TimeReached& reached);

  // Number printing.
  void print_formatted(std::string_view template_text, const Number& value, Ending ending = Ending::none);
  // A reading: as print_formatted, an overload shown as "OL" (reading_text).
  void print_reading(std::string_view template_text, const Number& value, Ending ending = Ending::none);
  void print_integer(std::int32_t n, Ending ending);

  // Prompted entry.
  std::string input_line(std::string_view prompt, bool question_mark);
  std::int16_t input_integer(std::string_view prompt, bool question_mark);
  float input_single(std::string_view prompt, bool question_mark);

  // Chart graphics screen.
  bool set_screen_mode(ScreenMode mode);
  void set_palette(int index, std::int32_t value);
  void draw_line(int x1, int y1, int x2, int y2, int colour);
  void set_pixel(int x, int y, int colour);

  // Text files and the ends of a program.
  void open_for_append(std::string_view name, int number);
  void select_file_output(int number);
  // Bytes from an open file's start to where its next byte goes.
  std::uint64_t file_position(int number) const;
  void close_files();
  [[noreturn]] void end_program(ProgramOutcome outcome = ProgramOutcome::success);
  // The fault report and the break report; both close every file and leave
  // the screen in the start-up mode.
  void report_fault(std::string_view message);
  void report_break();

 private:
  // Printing: one print statement goes to the selected file or the screen.
  void print_statement(std::string_view text, Ending ending, bool fit_rule);
  void end_screen_statement(Ending ending);
  void end_file_statement(int file, Ending ending);

  // Keys and the break keys.
  std::optional<KeyEvent> next_typed_key();
  void discard_typed_keys();
  // The host's idle step, with the display brought up to date first: to
  // the clock's next hundredth, or until the given hundredth of the day
  // (none: until a key).
  void wait_a_moment();
  void wait_a_moment(std::optional<DayHundredth> until);
  // Every polling loop's step: a request to end the program ends the wait
  // as a break, but never while a data record is half written.
  void idle_step();
  void idle_step(std::optional<DayHundredth> until);
  void end_if_requested();
  void check_break_keys();
  [[noreturn]] void break_program();
  void pause_until_key();
  std::optional<KeyEvent> read_key_event();
  std::optional<KeyEvent> poll_key_event();
  KeyEvent wait_key_event();

  // Prompted entry.
  std::string read_entry(std::string_view prompt, bool question_mark);
  void refuse_entry(EntryRefusal refusal);
  // Characters one by one at the cursor, without the fit rule.
  void put_on_screen(std::string_view text);

  // The ends of a program.
  void restore_start_up_mode();
  void finish_report();
  void pause_briefly();
  void await_any_key();

  ConsoleHost host_;
  Screen screen_;
  KeyQueue keys_;
  std::optional<Screen> chart_before_end_;
  ProgramIdentity identity_;
  std::unique_ptr<FileTable> files_;
  int selected_file_ = 0;  // file receiving the current print statement, 0 for the screen
  // The date that today_text last read, and its text.
  DateTime text_date_;
  std::string today_text_;
  std::function<void(bool)> pause_told_ = [](bool) {};
};

}  // namespace console
