#pragma once

namespace runner {

// The viewer as its command line asks: shown on a display, its exports
// written, or its files served; returns the exit status (0 done, 1 a
// failure or a termination signal, 2 a usage error or a file that cannot
// be read).
int chartview_main(int argc, char** argv);

}  // namespace runner
