/*
 * Checks the lines a service notifier sends, against a clock the test moves by hand. Construction
 * sends a starting status, and each change of program state sends a status line. READY=1 follows
 * the status of the first scan. Later status and WATCHDOG=1 lines are held back by time, and the
 * end sends STOPPING=1. Each test builds a Notified, drives it through tell, and compares what
 * take drains from the sent list.
 */
#include "outlets/service/service_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The messages a notifier sends, on a clock the test moves.
struct Notified {
  std::vector<std::string> sent;
  double seconds = 100.0;
  // The 4 s interval sets the watchdog spacing: at a quarter of it, 1 s, the first WATCHDOG=1
  // comes at 1.1 s after construction but not at 0.9 s.
  outlets::ServiceNotifier notifier{[this](std::string_view message) { sent.emplace_back(message); }, 4s,
                                    [this] { return seconds; }};

  // Hands back the messages so far and leaves the list empty, so each expectation sees only what
  // came since the last take.
  std::vector<std::string> take() { return std::exchange(sent, {}); }
};

events::Scan scan(std::int64_t number, bool missed = false) {
  events::Scan s;
  s.number = number;
  s.missed = missed;
  // Twenty bytes per scan number keeps the byte count in the status line predictable: scan 2 gives
  // 40 bytes.
  s.data_file_bytes = std::uint64_t(number) * 20;
  return s;
}

events::RecordingStart start() {
  events::RecordingStart s;
  s.data_file_name = "run.dat";
  s.data_file_path = "/lab/run.dat";
  return s;
}

TEST(ServiceNotifier, ReadyWithTheFirstScanThenAStatusAtMostOnceASecond) {
  Notified n;
  EXPECT_EQ(n.take(), std::vector<std::string>{"STATUS=starting: presence test and calibration"});
  n.notifier.tell(events::ProgramState::menu);
  n.notifier.tell(start());
  n.notifier.tell(events::ProgramState::recording);
  EXPECT_EQ(n.take(), (std::vector<std::string>{"STATUS=menu", "STATUS=recording: 0 scans, 0 missed, /lab/run.dat 0 bytes"}));
  n.notifier.tell(scan(1));
  // The recording state alone does not send READY=1; only the first scan does, right after its
  // status line.
  EXPECT_EQ(n.take(), (std::vector<std::string>{"STATUS=recording: 1 scans, 0 missed, /lab/run.dat 20 bytes", "READY=1"}));
  n.seconds += 0.5;
  n.notifier.tell(scan(2, true));
  n.notifier.tell(events::LoopTurn{});
  EXPECT_TRUE(n.take().empty()) << "within a second of the last line";
  n.seconds += 0.6;
  n.notifier.tell(events::LoopTurn{});
  // The steps add up to 0.5 + 0.6 = 1.1 s since the last line, past the one-second limit, so the
  // held status goes out with scan 2's missed flag counted.
  EXPECT_EQ(n.take(), (std::vector<std::string>{"WATCHDOG=1", "STATUS=recording: 2 scans, 1 missed, /lab/run.dat 40 bytes"}));
}

TEST(ServiceNotifier, WatchdogFromTheLoopAQuarterIntervalApart) {
  Notified n;
  n.take();
  n.seconds += 0.9;
  n.notifier.tell(events::LoopTurn{});
  EXPECT_TRUE(n.take().empty());
  n.seconds += 0.2;
  n.notifier.tell(events::LoopTurn{});
  EXPECT_EQ(n.take(), std::vector<std::string>{"WATCHDOG=1"});
  n.seconds += 5.0;
  n.notifier.tell(scan(1));  // a scan is no loop turn
  n.take();
  // Five seconds passed with only a scan in between, so this loop turn still owes the watchdog.
  n.notifier.tell(events::LoopTurn{});
  EXPECT_EQ(n.take(), std::vector<std::string>{"WATCHDOG=1"});
}

// The line keeps the recording's end when the program's end follows it.
TEST(ServiceNotifier, TheEndKeepsItsCauseAndStops) {
  Notified n;
  n.notifier.tell(start());
  n.notifier.tell(events::ProgramState::recording);
  n.take();
  n.notifier.tell(events::RecordingEnd{events::EndCause::signal, ""});
  n.notifier.tell(events::ProgramState::ended);
  // The status line keeps the cause from RecordingEnd although ended came after it.
  EXPECT_EQ(n.take(), (std::vector<std::string>{"STATUS=ended by signal: 0 scans, 0 missed, /lab/run.dat 0 bytes",
                                                "STOPPING=1"}));
}

}  // namespace
