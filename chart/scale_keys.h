#pragma once

#include <string>

#include "chart/scales.h"
#include "console/console.h"
#include "console/key.h"
#include "quantities/channel_meaning.h"

namespace chart {

enum class ScaleChange {
  not_a_scale_key,  // the key is none of P, M, H and V
  accepted,         // the setting holds the answer; the chart is to be rebuilt
  refused,          // the setting is unchanged and the prompt line blanked
};

// Whether the key (upper-cased) is one of P, M, H and V.
bool is_scale_key(console::Key key);

// P, M, H or V (upper-cased): asks on the prompt line for a new positive or
// negative full scale, horizontal index (seconds) or vertical index, the
// scales and the vertical index typed in the axis' unit (mV unless the
// channels mean otherwise), and stores the answer when it is on the right
// side of the other full scale, or above 0 for an index.
ScaleChange ask_scale_change(console::Console& c, Scales& s, console::Key key,
                             const quantities::ChannelMeaning& axis = {});

// Stores an answer to the prompt of P, M, H or V as the key does when it is
// accepted there, the scales in millivolts; false, the setting unchanged,
// when the key refuses it.
bool apply_scale_answer(Scales& s, console::Key key, const std::string& answer);

// Blanks the prompt line's first 70 columns, as after a refused answer.
void blank_prompt_line(console::Console& c);

// Reads a signed decimal number typed on the prompt line until Enter.
std::string read_answer(console::Console& c);

}  // namespace chart
