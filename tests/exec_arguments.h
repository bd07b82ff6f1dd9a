#pragma once

#include <unistd.h>

#include <string>
#include <vector>

// In a forked child: becomes the program arguments[0] with these arguments,
// or ends the child with status 127 when it cannot.
[[noreturn]] inline void exec_arguments(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}
