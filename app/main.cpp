#include "app/commands.h"

#include <cstdio>
#include <cstring>

namespace lb::app {
std::map<std::string, CommandFn>& Commands() {
  static std::map<std::string, CommandFn> commands;
  return commands;
}
}  // namespace lb::app

int main(int argc, char** argv) {
  if (argc > 1) {
    auto& commands = lb::app::Commands();
    if (auto it = commands.find(argv[1]); it != commands.end()) return it->second(argc - 1, argv + 1);
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("lanebeat %s\n", LB_VERSION);
      return 0;
    }
  }
  std::printf("lanebeat %s\n", LB_VERSION);
  return 0;
}
