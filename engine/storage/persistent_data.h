#pragma once
// The folder where the game keeps what it writes on this device (stored settings, score
// files, caches). The app sets it from --data-dir; otherwise it follows the XDG rules.
#include <filesystem>
#include <string>

namespace lb {

// Overrides the folder for the rest of the run (the app's --data-dir, tests). Empty clears it.
void SetPersistentDataPath(const std::filesystem::path& dir);

// The folder, created on first use: the override, else $XDG_DATA_HOME/lanebeat, else
// ~/.local/share/lanebeat. Game code appends "/name" to it, so no trailing separator.
std::string PersistentDataPath();

}  // namespace lb
