/*
 * Hands the command line to the runner's chart recorder entry.
 */
#include "runner/recorder_programs.h"

int main(int argc, char** argv) { return runner::chartrec_main(argc, argv); }
