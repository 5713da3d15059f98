#pragma once
// The song order as the remote configuration sends it: read without touching any store, so
// that a broken or hostile answer can be tried in isolation.
#include <string>

namespace RemoteMusicList {

enum class Answer { Value, Empty, NotAnObject, Missing };

// What the configuration text says under `key`: its value as text (a value that is not a
// text in its JSON form), or why there is none.
Answer Read(const std::string& text, const std::string& key, std::string& value);

struct Order {
  std::string mark;  // the first piece, untrimmed: a region code when there is one
  std::string list;  // the identifiers, each its first five characters, joined with ","
};
// Splits at ",", "." and the full-width comma; pieces of four characters or fewer are dropped.
Order Parse(const std::string& str);

}  // namespace RemoteMusicList
