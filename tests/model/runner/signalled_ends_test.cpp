/*
 * Checks `runner::SignalledEnds`, which passes each event told to it on to a listener. It turns a
 * recording end with cause `user_break` into `signal` when its callback reports a signal. `Heard`
 * keeps every event in order, so the test sees both how many passed and what they were.
 */
#include "runner/signalled_ends.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps every event whole so the variant's alternative and fields can be checked afterwards.
struct Heard : events::ProgramEvents {
  void tell(const events::ProgramEvent& event) override { heard.push_back(event); }
  std::vector<events::ProgramEvent> heard;
};

// Only a break is the signal's when one came; every other event and end
// passes as it was told.
TEST(SignalledEnds, ABreakThatASignalCausedIsToldAsTheSignals) {
  struct Case {
    events::EndCause told;
    bool signalled;
    events::EndCause heard;
  };
  const Case cases[] = {
      {events::EndCause::user_break, true, events::EndCause::signal},
      {events::EndCause::user_break, false, events::EndCause::user_break},
      {events::EndCause::exit_key, true, events::EndCause::exit_key},
      {events::EndCause::fault, true, events::EndCause::fault},
  };
  for (const Case& c : cases) {
    Heard listener;
    // The callback captures the case by reference and is read when the end is told.
    runner::SignalledEnds ends(listener, [&] { return c.signalled; });
    ends.tell(events::ProgramState::recording);
    // The fault message must pass unchanged even when the cause is rewritten or is not a fault.
    ends.tell(events::RecordingEnd{c.told, "Disk full"});
    // Exactly two events: the wrapper adds nothing and drops nothing.
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(std::get<events::ProgramState>(listener.heard[0]), events::ProgramState::recording);
    const auto& end = std::get<events::RecordingEnd>(listener.heard[1]);
    EXPECT_EQ(end.cause, c.heard) << events::end_cause_name(c.told);
    EXPECT_EQ(end.fault_message, "Disk full");
  }
}

}  // namespace
