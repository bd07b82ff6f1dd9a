#include "runner/chartview_program.h"

int main(int argc, char** argv) { return runner::chartview_main(argc, argv); }
