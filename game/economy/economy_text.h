#pragma once
// Texts of the economy screens by key of the language table.
#include <functional>
#include <string>

namespace economy {
// The text of key in the player's language; the English column until a language lookup is
// installed, the key itself when the table lacks it.
std::string Text(const std::string& key);
inline std::function<std::string(const std::string&)> TextLookup;
}  // namespace economy
