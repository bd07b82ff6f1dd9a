#include "board/registers.h"

#include <bit>

#include "console/console.h"
#include "console/fault.h"

namespace board {

namespace {

enum Offset : int { data_low_or_control = 0, data_middle_or_latch = 1, data_high = 2, status_port = 3 };

std::uint16_t port(const Board& board, Offset offset) {
  return static_cast<std::uint16_t>(board.variables.base_address + offset);
}

// Reads of the status byte that a wait makes before it starts to idle: a
// conversion ends well within them, so ordinary reads never pause.
constexpr int reads_before_idling = 300;
constexpr double seconds_per_day = 86400.0;

// The single-precision value nearest to 4.768372E-06, one unit in the last
// place above 5/2^20.
const float unipolar_volts_per_count = std::bit_cast<float>(0x36A00001u);
constexpr double bipolar_volts_per_count = 10.0 / 1048576.0;

}  // namespace

double seconds_since(float start, float now) {
  double elapsed = static_cast<double>(now) - static_cast<double>(start);
  return elapsed < 0.0 ? elapsed + seconds_per_day : elapsed;
}

void write_control_word(Board& board, std::int16_t value) {
  board.ports.write_port(port(board, data_low_or_control), static_cast<std::uint8_t>(value & 0xFF));
}

void write_program_control_word(Board& board) {
  const BoardVariables& v = board.variables;
  write_control_word(board, static_cast<std::int16_t>(16 * v.channel + v.input_mode + v.digital_output_code));
}

void write_latch(Board& board, std::int16_t state) {
  board.ports.write_port(port(board, data_middle_or_latch), static_cast<std::uint8_t>(state & 0xFF));
}

std::int16_t read_status(Board& board) { return board.ports.read_port(port(board, status_port)); }

void wait_while_busy(Board& board) {
  int reads = 0;
  float started = 0.0f;
  while (read_status(board) > 127) {
    if (++reads == 1) started = board.console.seconds_since_midnight();
    if (reads <= reads_before_idling) continue;
    board.console.idle_within_operation();
    if (seconds_since(started, board.console.seconds_since_midnight()) > busy_time_limit) {
      throw console::Fault(console::fault_message::device_io_error);
    }
  }
}

Conversion read_conversion(Board& board) {
  if (board.program == Program::chart_recorder) wait_while_busy(board);
  write_latch(board, 1);
  Conversion conversion;
  conversion.high_nibble = static_cast<std::uint8_t>(board.ports.read_port(port(board, data_high)) & 15);
  conversion.middle = board.ports.read_port(port(board, data_middle_or_latch));
  conversion.low = board.ports.read_port(port(board, data_low_or_control));
  write_latch(board, 0);
  return conversion;
}

// The three byte streams are summed apart in single precision (exact for up
// to 32767 points) and weighted only after each sum is divided.
float average_conversions(Board& board, std::int16_t points) {
  float high_sum = 0.0f;
  float middle_sum = 0.0f;
  float low_sum = 0.0f;
  const float last = static_cast<float>(points);
  for (float counter = 1.0f; counter <= last; counter += 1.0f) {
    Conversion conversion = read_conversion(board);
    high_sum += static_cast<float>(conversion.high_nibble);
    middle_sum += static_cast<float>(conversion.middle);
    low_sum += static_cast<float>(conversion.low);
  }
  const double divisor = points;
  double mean = static_cast<double>(low_sum) / divisor + (static_cast<double>(middle_sum) / divisor) * 256.0 +
                (static_cast<double>(high_sum) / divisor) * 65536.0;
  return static_cast<float>(mean);
}

float reading_to_voltage(float mean_reading, std::int16_t input_mode) {
  if (input_mode == 0) return static_cast<float>(static_cast<double>(mean_reading) * unipolar_volts_per_count);
  return static_cast<float>(static_cast<double>(mean_reading) * bipolar_volts_per_count - 5.0);
}

}  // namespace board
