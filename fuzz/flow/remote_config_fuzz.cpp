// The remote configuration comes from a server or a file the player can edit: any text must
// give a song order or a reason for none, and an order is only ever identifiers of at most
// five characters joined by commas.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/flow/remote_music_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string value;
  const auto answer = RemoteMusicList::Read(text, "music_list", value);
  if (answer != RemoteMusicList::Answer::Value && !value.empty()) std::abort();
  // The value as sent, and the raw text as a value (a plain-text answer).
  for (const std::string* s : {static_cast<const std::string*>(&value), &text}) {
    const RemoteMusicList::Order order = RemoteMusicList::Parse(*s);
    if (order.mark.size() > s->size()) std::abort();
    size_t piece = 0;
    for (char c : order.list) {
      if (c == ',') {
        if (piece == 0) std::abort();
        piece = 0;
      } else if (++piece > 5) {
        std::abort();
      }
    }
    if (!order.list.empty() && piece == 0) std::abort();
  }
  return 0;
}
