#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "quantities/channel_meaning.h"

// What the programs tell the world around them as it happens: a scan with
// its readings, a change of state, a mark, an alarm, the end of a recording.
// The programs call it from their own loop; the host decides who listens
// (an events file, a web server, nobody). A listener must return at once:
// the recording never waits for it.
namespace events {

// What a program is doing, as someone watching from outside sees it.
enum class ProgramState { menu, recording, paused, ended };

// The settings a recording runs with.
struct RecordingSettings {
  std::array<bool, 2> channel_on{};
  float plot_interval = 0.0f;  // seconds
  int averaging_count = 0;
  float positive_full_scale = 0.0f;  // volts
  float negative_full_scale = 0.0f;  // volts
  float vertical_index = 0.0f;       // volts per grid division
  float horizontal_index = 0.0f;     // seconds per grid division, 0 automatic
  int base_address = 0;
  std::string clock_class;  // the conversion clock the calibration found, e.g. "3.58 MHz"
  // What each channel's millivolts stand for: its quantity, unit and scaling.
  quantities::ChannelMeanings meanings{};
  bool operator==(const RecordingSettings&) const = default;
};

struct RecordingStart {
  RecordingSettings settings;
  std::string data_file_name;  // as the user typed it; empty without a data file
  std::string data_file_path;  // where it is on the host; empty without a data file
  std::uint64_t data_file_bytes_before = 0;
};

// One scan, told once its record is whole in the data file.
struct Scan {
  std::int64_t number = 0;  // 1 for a recording's first scan
  float elapsed = 0.0f;     // seconds, as the data file records it
  std::array<std::optional<float>, 2> millivolts{};  // the recorded channels
  bool missed = false;      // taken more than two plot intervals after it fell due
  bool stale = false;       // an instrument gave no new sample for a channel: its latest was read again
  std::uint64_t data_file_bytes = 0;    // size of the data file with this record
  std::int64_t data_file_records = 0;   // records this recording has ended in the data file
};

struct Mark {
  int number = 0;  // 1 to 9
  std::int64_t scan = 0;
  float elapsed = 0.0f;
  std::string note = {};  // one line of UTF-8 given with a mark placed from outside; empty for a key's
};

enum class AlarmKind { above, below };

struct AlarmChange {
  int channel = 0;
  AlarmKind kind = AlarmKind::above;
  float threshold_millivolts = 0.0f;
  bool active = false;
  float millivolts = 0.0f;  // the reading that changed it
  std::int64_t scan = 0;
  float elapsed = 0.0f;
  bool operator==(const AlarmChange&) const = default;
};

enum class EndCause { exit_key, user_break, signal, fault };

// The state's name wherever it is written for others to read: "menu",
// "recording", "paused", "ended".
std::string_view state_name(ProgramState state);

// The cause's name wherever it is written for others to read: "exit_key",
// "break", "signal", "fault".
std::string_view end_cause_name(EndCause cause);
// The cause that name names; none for a name no cause has (a newer
// program's).
std::optional<EndCause> end_cause_named(std::string_view name);

struct RecordingEnd {
  EndCause cause = EndCause::exit_key;
  std::string fault_message;  // with EndCause::fault
};

// The program has ended, and how (its cause told as a recording's end
// tells it): the last event a program tells, once every other is told.
struct ProgramEnd {
  RecordingEnd how;
};

// One readout line of the meter.
struct MeterReading {
  std::int64_t number = 0;  // readout lines since the start
  int channel = 0;
  bool bipolar = true;
  int points_averaged = 0;
  float volts = 0.0f;
  float minimum_volts = 0.0f;
  float maximum_volts = 0.0f;
  float spread_volts = 0.0f;
  bool digital_input = false;
  quantities::ChannelMeaning meaning{};  // of the channel read
};

// A chart redrawn with new settings during a recording.
struct ChartRestart {
  RecordingSettings settings;
};

// What a recorded channel measures changed during the recording (a meter's
// rotary switch): from this scan on, its readings are of the new meaning,
// never comparable with those before.
struct MeaningChange {
  int channel = 0;
  quantities::ChannelMeaning meaning = {};  // with the channel's scaling
  std::int64_t scan = 0;                    // the first scan of the new meaning
  float elapsed = 0.0f;
};

// The program held by its pause key (true), and let go again (false).
struct PauseChange {
  bool paused = false;
};

// The program's own loop came round (the recorder waiting for its next
// scan, the meter's readout): it is not stuck. Told many times a second,
// so a listener does next to nothing with it.
struct LoopTurn {};

class MarkRequests;

// Anything a program tells, as one value that can be kept or passed on.
using ProgramEvent = std::variant<ProgramState, PauseChange, RecordingStart, ChartRestart, Scan, Mark, AlarmChange,
                                  RecordingEnd, MeterReading, LoopTurn, ProgramEnd, MeaningChange>;

// Who hears a program's events. A listener takes the events it needs and
// lets the others pass.
class ProgramEvents {
 public:
  virtual ~ProgramEvents() = default;
  virtual void tell(const ProgramEvent& event) = 0;
  // Whether a mark placed now would be kept: the digit keys place marks
  // only then.
  virtual bool takes_marks() const { return false; }
  // Where marks asked for from outside the program wait for its loop, which
  // places them as a key's; none where nobody can ask.
  virtual MarkRequests* mark_requests() { return nullptr; }
};

// Nobody listening.
inline ProgramEvents& no_listener() {
  struct Nobody final : ProgramEvents {
    void tell(const ProgramEvent&) override {}
  };
  static Nobody none;
  return none;
}

}  // namespace events
