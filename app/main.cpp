// lanebeat: the game, and the subcommands that register in app/commands.h.
//   lanebeat [--headless] [--autoplay] [--plays N] [--json] ...   the game ("play")
//   lanebeat COMMAND ...                                          simulate, demo, render-demo, ...
#include "app/commands.h"
#include "engine/core/application.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace lb::app {
std::map<std::string, CommandFn>& Commands() {
  static std::map<std::string, CommandFn> commands;
  return commands;
}
}  // namespace lb::app

int main(int argc, char** argv) {
  auto& commands = lb::app::Commands();
  if (argc > 1) {
    if (std::strcmp(argv[1], "play") == 0) lb::Application::InstallQuitSignals();
    if (auto it = commands.find(argv[1]); it != commands.end()) return it->second(argc - 1, argv + 1);
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("lanebeat %s\n", LB_VERSION);
      return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::printf("lanebeat %s\nusage: lanebeat [game options] | lanebeat COMMAND [options]\ncommands:", LB_VERSION);
      for (auto& [name, fn] : commands) std::printf(" %s", name.c_str());
      std::printf("\ngame options: lanebeat play --help\n");
      return 0;
    }
  }
  // Everything else is the game itself, with the game's own flags. Ctrl-C and SIGTERM end it
  // after the frame in progress, as closing the window does.
  lb::Application::InstallQuitSignals();
  auto play = commands.find("play");
  if (play == commands.end()) {
    std::fprintf(stderr, "lanebeat: this build has no game run\n");
    return 2;
  }
  std::vector<char*> args{const_cast<char*>("play")};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  return play->second(static_cast<int>(args.size()) - 1, args.data());
}
