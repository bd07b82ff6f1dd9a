/*
 * Console methods that pass file operations to the file table, and the end of a program: close the
 * files, go back to text mode, then throw ProgramEnd with the outcome.
 */
#include "console/console.h"
#include "console/file_table.h"

namespace console {

void Console::open_for_append(std::string_view name, int number) { files_->open_for_append(name, number); }

std::uint64_t Console::file_position(int number) const { return files_->position(number); }

void Console::close_files() { files_->close_all(); }

void Console::end_program(ProgramOutcome outcome) {
  close_files();
  restore_start_up_mode();
  throw ProgramEnd(outcome);
}

// The programs start in the text mode.
void Console::restore_start_up_mode() {
  // Keeps the chart-mode screen in chart_before_end_ before the switch to text mode.
  if (screen_.mode() != ScreenMode::text) chart_before_end_.emplace(screen_);
  set_screen_mode(ScreenMode::text);
}

}  // namespace console
