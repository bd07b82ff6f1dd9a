// Conversions per second of the meter's averaging loop on the simulated
// board: the meter reads the data ports without waiting for the busy bit, so
// this is the rate at which its readout lines can follow each other.
#include <benchmark/benchmark.h>

#include <atomic>

#include "board/registers.h"
#include "platform/headless/headless_host.h"
#include "platform/files/posix_file_system.h"
#include "platform/clocks/real_clock.h"
#include "platform/sim/sim_board.h"
#include "platform/clocks/virtual_clock.h"
#include "voltmon/meter.h"

namespace {

class BlankGlyphs : public console::GlyphSource {
 public:
  const console::Glyph& glyph(std::uint8_t) const override { return blank_; }

 private:
  console::Glyph blank_{};
};

// The meter at its start-up settings on the board of a default --sim wiring.
struct MeterOnSimBoard {
  explicit MeterOnSimBoard(platform::HostClock& clock)
      : display(clock, {}, glyphs, no_termination),
        console({display, display, clock}, glyphs, files, {.name = "voltmon"}),
        sim(platform::SimWiring{}, clock),
        meter(console, sim, events::no_listener()) {
    voltmon::reset_to_start_up_values(meter);
    board::write_program_control_word(meter.board);
  }

  BlankGlyphs glyphs;
  platform::PosixFileSystem files;
  std::atomic<bool> no_termination{false};
  platform::HeadlessHost display;
  console::Console console;
  platform::SimBoard sim;
  voltmon::Meter meter;
};

void average_blocks(benchmark::State& state, platform::HostClock& clock) {
  MeterOnSimBoard fixture(clock);
  const auto points = static_cast<std::int16_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(board::average_conversions(fixture.meter.board, points));
  state.SetItemsProcessed(state.iterations() * points);
}

void MeterAveragingOnRealClock(benchmark::State& state) {
  platform::RealClock clock;
  average_blocks(state, clock);
}
BENCHMARK(MeterAveragingOnRealClock)->Arg(1)->Arg(100)->Arg(32767);

void MeterAveragingOnVirtualClock(benchmark::State& state) {
  platform::VirtualClock clock;
  average_blocks(state, clock);
}
BENCHMARK(MeterAveragingOnVirtualClock)->Arg(1)->Arg(100)->Arg(32767);

}  // namespace
