// A web request: GET through the frame loop's transfer poll, with the completion on the
// main thread and a result code (success, connection error, protocol error). A file://
// address keeps the example off the network; an http(s) address goes the same way.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/main_thread.h"
#include "engine/net/web_request.h"

int main() {
  lb::Engine engine(lb::EngineConfig{.simulated = true});
  std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-example-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path dir = pattern;
  std::ofstream(dir / "songs.json") << R"([{"musicId": "EN001"}])";

  // The callback runs on the main thread, during the frame that sees the transfer finish.
  std::string body;
  bool onMain = false;
  lb::WebRequestPtr found = lb::WebRequest::Get("file://" + (dir / "songs.json").string());
  found->SetTimeout(10);
  found->SendWebRequest([&](lb::WebRequest& r) {
    onMain = lb::MainThread::IsMainThread();
    if (r.result() == lb::WebRequestResult::Success) body = r.downloadHandler()->text();
  });

  // A failure is a result, not an exception: the error names what went wrong.
  lb::WebRequestPtr missing = lb::WebRequest::Get("file://" + (dir / "nothing.json").string());
  missing->SendWebRequest();

  engine.RunUntil([&] { return found->isDone() && missing->isDone(); }, 600);
  std::printf("found: %s (%s)\n", body.c_str(), onMain ? "completed on the main thread" : "off the main thread");
  std::printf("missing: result %d, error \"%s\"\n", static_cast<int>(missing->result()), missing->error().c_str());

  const bool ok = onMain && body == R"([{"musicId": "EN001"}])" && missing->result() == lb::WebRequestResult::ConnectionError;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return ok ? 0 : 1;
}
