// Scripts are files a tester or player hands the game: any text must parse into commands or
// be refused with the line and the reason, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    lb::Log::SetStderr(false);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const lb::ScriptParse parse = lb::ParseScript(text, {"play", "pref"});
  if ((parse.errorLine == 0) != parse.error.empty()) std::abort();  // a refusal says where and why
  if (parse.errorLine == 0) {
    int last = 0;
    for (const lb::ScriptCommand& c : parse.commands) {
      if (c.line <= last || c.name.empty()) std::abort();
      last = c.line;
    }
  }
  return 0;
}
