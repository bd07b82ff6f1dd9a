#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "board/port_io.h"
#include "platform/clocks/host_clock.h"
#include "platform/sim/sim_wiring.h"

namespace platform {

// A Model 627 that exists only in software. It answers at base..base+3;
// every other port reads 0xFF, like an empty bus. Its time is the host
// clock's, so with a virtual clock a run repeats exactly.
//
// The converter runs continuously, one conversion every conversion_cycles
// clock cycles, on the channel (bit 4) and range (bit 7) of the last control
// word. The data ports show the latest finished conversion; setting the latch
// freezes them. The busy bit reads 1 while the latch is set and, after it is
// released, until the next conversion has finished, so every latched read
// that first waited for the busy bit gets a fresh conversion.
//
// A calibration phase is the latch set, control words with bit 5 set and
// bit 6 raised and lowered again, then the latch released: the busy bit then
// stays up for calibration_phase_cycles clock cycles.
//
// With busy=stuck the board answers the presence test (its first latch) and
// then never clears the busy bit again, from the next time the latch is set;
// with busy=stuck:SECONDS, from the first time after that many seconds of
// the clock.
class SimBoard : public board::PortIo {
 public:
  static constexpr double conversion_cycles = 320.0;
  // The converter's codes, 0 to 2^20 - 1, span its range of 10 V (bipolar)
  // or 5 V (unipolar).
  static constexpr double full_scale_codes = 1048576.0;
  static constexpr double calibration_phase_cycles = 1.35e6;

  // Opens the trace file if the wiring names one; HostUnavailable if it
  // cannot be created.
  SimBoard(const SimWiring& wiring, HostClock& clock);
  ~SimBoard() override;
  SimBoard(const SimBoard&) = delete;
  SimBoard& operator=(const SimBoard&) = delete;

  std::uint8_t read_port(std::uint16_t port) override;
  void write_port(std::uint16_t port, std::uint8_t value) override;

 private:
  // The board's register offset that a port reaches, none for other ports.
  std::optional<int> register_offset(std::uint16_t port) const;
  std::uint8_t read_register(int offset, double seconds) const;
  double conversion_seconds() const;
  double calibration_phase_seconds() const;
  std::uint32_t reading_at(double seconds) const;
  static std::uint32_t converter_code(double code);
  std::uint32_t held_reading(double seconds) const;
  bool busy(double seconds) const;
  bool digital_input(double seconds) const;
  std::uint8_t status(double seconds) const;
  void wait_out_busy_phase(double seconds);
  void take_bus_access();
  void write_control_word(std::uint8_t value);
  void set_latch(double seconds);
  void release_latch(double seconds);
  void trace(const char* direction, std::uint16_t port, std::uint8_t value, double seconds);

  SimWiring wiring_;
  HostClock& clock_;
  std::FILE* trace_ = nullptr;
  std::uint8_t control_word_ = 0;
  bool latched_ = false;
  int latch_count_ = 0;
  std::uint32_t frozen_reading_ = 0;
  bool stuck_ = false;
  double busy_until_ = 0.0;
  // Conversions finish at conversion_origin_ + k * conversion time; a
  // calibration restarts them.
  double conversion_origin_ = 0.0;
  std::uint64_t calibrations_ = 0;
  bool calibration_bit_raised_ = false;
  bool calibration_armed_ = false;
};

}  // namespace platform
