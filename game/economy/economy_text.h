#pragma once
// Texts of the economy screens by key of the language table, in the player's language.
#include <string>

namespace economy {
std::string Text(const std::string& key);
}  // namespace economy
