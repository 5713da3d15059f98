#pragma once
// Subcommands of the lanebeat executable register themselves here, so that each feature
// brings its own command file without touching main.cpp.
#include <map>
#include <string>

namespace lb::app {

using CommandFn = int (*)(int argc, char** argv);

std::map<std::string, CommandFn>& Commands();

inline bool RegisterCommand(const char* name, CommandFn fn) {
  Commands()[name] = fn;
  return true;
}

}  // namespace lb::app

#define LB_COMMAND_CAT2(a, b) a##b
#define LB_COMMAND_CAT(a, b) LB_COMMAND_CAT2(a, b)
#define LB_COMMAND(name, fn) \
  static const bool LB_COMMAND_CAT(lbCommandRegistered_, __LINE__) = ::lb::app::RegisterCommand(name, fn)
