/*
 * Hands the command line to the runner's meter entry and returns its exit status.
 */
#include "runner/recorder_programs.h"

int main(int argc, char** argv) { return runner::voltmon_main(argc, argv); }
