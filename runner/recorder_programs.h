#pragma once

namespace runner {

// The chart recorder and the meter as their command lines ask; each
// returns the exit status as run_program does.
int chartrec_main(int argc, char** argv);
int voltmon_main(int argc, char** argv);

}  // namespace runner
