// lanebeat-contenthost: serves the remote song files of the packaged content over HTTP.
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>
#include <thread>

#include "tools/contenthost/content_host.h"

namespace {
// Set by the signal handler and polled by main. A handler may do very little safely, so it just
// stores to this sig_atomic_t and leaves the shutdown to the main thread.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Static HTTP host for the remote song files"};
  std::string root, host = "127.0.0.1";
  uint16_t port = 8765;
  app.add_option("--root", root, "folder to serve (the content's remote/ folder)")->required()->check(CLI::ExistingDirectory);
  app.add_option("--port", port, "port; 0 picks a free one");
  app.add_option("--host", host, "address to listen on");
  CLI11_PARSE(app, argc, argv);
  // Installed before the server starts, so a signal during startup still leads to Stop.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  lb::tools::ContentHost server;
  if (server.Start(root, port, host) == 0) {
    std::cerr << "lanebeat-contenthost: cannot listen on " << host << ":" << port << "\n";
    return 1;
  }
  // Prints the port actually bound, which differs from --port when that is 0; endl flushes the
  // line at once, even into a pipe.
  std::cout << "lanebeat-contenthost: serving " << root << " at http://" << host << ":" << server.Port() << "/" << std::endl;
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  return 0;
}
