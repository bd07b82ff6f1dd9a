/*
 * Builds the chart recorder's test machine from a key script, board wiring and start time, runs
 * program parts while turning how each ended into an End value, and reads back screen rows,
 * colours and pixels. Members are built in declaration order, so the clock exists before the
 * board, host and display clock that take it.
 */
#include "tests/chartrec_scenario.h"

#include "chartrec/chartrec.h"
#include "console/fault.h"
#include "platform/headless/key_script.h"
#include "platform/sim/sim_wiring.h"

namespace chartrec_testing {

ChartrecMachine::ChartrecMachine(const std::string& keys, const std::string& wiring, const console::DateTime& start,
                                 DisplayTraits traits)
    : clock(start),
      board(platform::parse_sim_wiring(wiring), clock),
      ports(board),
      host(clock, platform::parse_key_script(keys), glyphs, terminate, traits),
      display_clock(clock, host),
      console({host, host, display_clock}, glyphs, files, {.name = "chartrec", .watches_break_keys = true, .reports_line_number = true}) {}

// Each caught way a part can end is stored in end, and a fault keeps its message too; the files
// are closed afterwards, so data_file then sees what was written.
void ChartrecMachine::run(const std::function<void()>& part) {
  try {
    part();
  } catch (const console::ProgramEnd& program_end) {
    // A ProgramEnd whose outcome is not success counts as a failed end.
    end = program_end.outcome() == console::ProgramOutcome::success ? End::program_end : End::failed_end;
  } catch (const console::UserBreak&) {
    end = End::user_break;
  } catch (const console::Fault& fault) {
    end = End::fault;
    fault_message = fault.message();
  }
  console.close_files();
}

ChartrecRun::ChartrecRun(const std::string& keys, const std::string& wiring, const console::DateTime& start,
                         DisplayTraits traits, events::ProgramEvents& listeners)
    : ChartrecMachine(keys, wiring, start, traits) {
  run([this, &listeners] { chartrec::run_chartrec(console, ports, listeners); });
}

std::string ChartrecMachine::row(int r) const { return fakes::row_text(console.screen(), r); }

int ChartrecMachine::colour(int r, int column) const { return console.screen().cell(r, column).colour; }

int ChartrecMachine::pixel(int x, int y) const { return console.screen().pixel(x, y); }

std::vector<int> ChartrecMachine::rows_in_colour(int x, int colour_index) const {
  std::vector<int> rows;
  // Rows are scanned from 0 up to 399, so the result comes out in ascending order.
  for (int y = 0; y < 400; ++y) {
    if (pixel(x, y) == colour_index) rows.push_back(y);
  }
  return rows;
}

std::vector<std::string> records(const std::string& data) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only text followed by \r\n counts: "a\r\nb\r\nc" gives {"a", "b"}, and empty data gives no
  // records.
  for (std::size_t end = data.find("\r\n"); end != std::string::npos; end = data.find("\r\n", start)) {
    lines.push_back(data.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string start_keys(const std::string& file_name) { return "{Enter}" + file_name + "{Enter}"; }

}  // namespace chartrec_testing
