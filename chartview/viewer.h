#pragma once

#include <string>

#include "record_index/events_log.h"
#include "chartview/record_feed.h"
#include "record_index/recordings.h"
#include "chartview/view.h"
#include "console/console.h"
#include "console/key.h"

namespace chartview {

// The viewer's run state: the records read so far and the view of them.
struct Viewer {
  Viewer(console::Console& console_in, record_index::Recordings& recordings_in)
      : console(console_in), recordings(recordings_in) {}

  console::Console& console;
  record_index::Recordings& recordings;
  View view;
  // What the events file beside the data file told, if there is one.
  const record_index::EventsLog* events = nullptr;
  // A message on the bottom row until the next key: why the events file
  // was read only in part.
  std::string notice;
};

enum class KeyOutcome { unchanged, redraw, leave };

// One key typed: the cursor, pan and zoom keys, Home and End,
// the scale keys P, M, H and V, A (fit the full scales to the data in view),
// N and B (next and previous recording), ] and [ (next and previous mark),
// W (elapsed or wall-clock times), and E or Esc to end.
KeyOutcome handle_view_key(Viewer& v, console::Key key);

// The full scales set to the lowest and highest reading in view.
void fit_scales_to_view(View& view, const record_index::Recording& recording);

// Takes in what the feed has brought: a view that showed the end of the last
// recording goes on showing its newest records (the whole recording when it
// showed the whole), and moves on to a recording that has begun since; a
// new warning of the events file becomes the notice. Returns whether there
// was anything new.
bool take_new_records(Viewer& v, RecordFeed& feed);

// Shows the view and answers keys until E or Esc; with a feed, a file still
// being read is read a step at a time between keys, its part read so far
// drawn with the share read, and records and events appended meanwhile
// appear as they come. The events' warning, if any, is the first notice.
// Ends by throwing console::ProgramEnd (or console::UserBreak on a break).
[[noreturn]] void run_viewer(Viewer& v, RecordFeed* feed);

}  // namespace chartview
