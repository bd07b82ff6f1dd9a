#pragma once

namespace platform {

// How a terminal draws the chart: a sixel picture where the terminal says
// it draws them (automatic), or always one way.
enum class ChartChoice { automatic, sixel, text };

}  // namespace platform
