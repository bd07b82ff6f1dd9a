/*
 * Drives the board's I/O ports, each addressed as the base address plus a register offset. It
 * writes the control word and the latch, reads the status byte and the three data ports, and turns
 * averaged readings into volts. A conversion read sets the latch, reads the high nibble, then the
 * middle and low bytes, and releases the latch. When the profile asks for it, the read first waits
 * for the status byte to fall to the idle threshold. That wait polls, then idles, and faults once
 * the time-of-day clock shows busy_time_limit passed; seconds_since handles the wrap at midnight.
 */
#include "board/registers.h"

#include <bit>

#include "board/register_map.h"
#include "console/fault.h"
#include "console/types.h"

namespace board {

namespace {

// The sum is truncated to 16 bits, the width of a port address.
std::uint16_t port(const Board& board, int offset) {
  return static_cast<std::uint16_t>(board.variables.base_address + offset);
}

// Reads of the status byte that a wait makes before it starts to idle: a
// conversion ends well within them, so ordinary reads never pause.
constexpr int reads_before_idling = 300;

// The single-precision value nearest to 4.768372E-06, one unit in the last
// place above 5/2^20.
const float unipolar_volts_per_count = std::bit_cast<float>(0x36A00001u);
// Volts per count of the bipolar range: its whole span divided by the number of reading codes.
constexpr double bipolar_volts_per_count =
    (register_map::highest_input_volts - register_map::lowest_bipolar_volts) / register_map::reading_codes;

}  // namespace

double seconds_since(float start, float now) {
  double elapsed = static_cast<double>(now) - static_cast<double>(start);
  // A start just before midnight and a now just after give a negative difference, so one day's
  // seconds are added back.
  return elapsed < 0.0 ? elapsed + console::seconds_per_day : elapsed;
}

void write_control_word(Board& board, std::int16_t value) {
  board.ports.write_port(port(board, register_map::control), static_cast<std::uint8_t>(value & 0xFF));
}

void write_program_control_word(Board& board) {
  const BoardVariables& v = board.variables;
  // Channel times channel_weight, plus input mode, plus digital output code; only the low 8 bits
  // reach the port.
  write_control_word(board, static_cast<std::int16_t>(register_map::channel_weight * v.channel + v.input_mode +
                                                     v.digital_output_code));
}

void write_latch(Board& board, std::int16_t state) {
  board.ports.write_port(port(board, register_map::latch), static_cast<std::uint8_t>(state & 0xFF));
}

std::int16_t read_status(Board& board) { return board.ports.read_port(port(board, register_map::status)); }

void wait_while_busy(Board& board) {
  int reads = 0;
  float started = 0.0f;
  while (read_status(board) > register_map::highest_idle_status) {
    // The clock is read only on the first busy read, so a board that is never busy costs no clock
    // reads.
    if (++reads == 1) started = board.timing.seconds_since_midnight();
    // The first reads_before_idling busy reads spin without idling, and the time limit is not
    // checked during them.
    if (reads <= reads_before_idling) continue;
    board.timing.idle_within_operation();
    if (seconds_since(started, board.timing.seconds_since_midnight()) > busy_time_limit) {
      throw console::Fault(console::fault_message::device_io_error);
    }
  }
}

Conversion read_conversion(Board& board) {
  if (board.profile.waits_for_each_conversion) wait_while_busy(board);
  // All three data reads happen between setting and releasing the latch.
  write_latch(board, register_map::latch_set);
  Conversion conversion;
  conversion.high_nibble =
      static_cast<std::uint8_t>(board.ports.read_port(port(board, register_map::data_high)) & register_map::data_high_bits);
  conversion.middle = board.ports.read_port(port(board, register_map::data_middle));
  conversion.low = board.ports.read_port(port(board, register_map::data_low));
  write_latch(board, register_map::latch_released);
  return conversion;
}

// The three byte streams are summed apart in single precision (exact for up
// to 32767 points) and weighted only after each sum is divided.
float average_conversions(Board& board, std::int16_t points) {
  float high_sum = 0.0f;
  float middle_sum = 0.0f;
  float low_sum = 0.0f;
  const float last = static_cast<float>(points);
  // A float counter counts exactly far past 32767. Points below 1 run no reads and leave a zero
  // divisor, hence the caller's 1-to-32767 guarantee.
  for (float counter = 1.0f; counter <= last; counter += 1.0f) {
    Conversion conversion = read_conversion(board);
    high_sum += static_cast<float>(conversion.high_nibble);
    middle_sum += static_cast<float>(conversion.middle);
    low_sum += static_cast<float>(conversion.low);
  }
  const double divisor = points;
  // Weighted sum of the three means: low, plus middle times middle_byte_weight, plus high times
  // high_nibble_weight.
  double mean = static_cast<double>(low_sum) / divisor + (static_cast<double>(middle_sum) / divisor) * register_map::middle_byte_weight +
                (static_cast<double>(high_sum) / divisor) * register_map::high_nibble_weight;
  return static_cast<float>(mean);
}

float reading_to_voltage(float mean_reading, std::int16_t input_mode) {
  // The unipolar range has no offset. The bipolar range adds lowest_bipolar_volts, so a reading of
  // 0 gives the lowest bipolar voltage.
  if (input_mode == register_map::unipolar_input_mode) return static_cast<float>(static_cast<double>(mean_reading) * unipolar_volts_per_count);
  return static_cast<float>(static_cast<double>(mean_reading) * bipolar_volts_per_count + register_map::lowest_bipolar_volts);
}

}  // namespace board
