// Stored settings: typed values in the SQLite store of the data folder, written together at
// the end of the frame (a crash loses at most that frame), read back by a later run; the
// encrypted layer keeps its values unreadable in the file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/player_prefs.h"

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-example-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path data = pattern;

  {  // The first run of the game.
    lb::Engine engine(lb::EngineConfig{.simulated = true});
    if (!lb::PlayerPrefs::Open(data)) return 1;
    lb::PlayerPrefs::SetString("SelectedMusic", "EN003");
    lb::PlayerPrefs::SetInt("isNewPlayer", 0);
    lb::PlayerPrefs::SetFloat("volume", 0.8f);
    lb::EncryptedPrefs::SetInt("coinNum", 450);  // its key: a file made once per installation
    engine.RunFrame();                           // the frame's writes commit as one transaction
    lb::PlayerPrefs::Close();
  }

  // The file holds the plain values but not the encrypted one.
  std::stringstream file;
  file << std::ifstream(data / lb::PlayerPrefs::kFileName, std::ios::binary).rdbuf();
  const bool hidden = file.str().find("EN003") != std::string::npos && file.str().find("450") == std::string::npos;

  bool same = false;
  {  // A later run reads what the first one stored; a missing key reads as its default.
    lb::Engine engine(lb::EngineConfig{.simulated = true});
    lb::EncryptedPrefs::ForgetKey();
    if (!lb::PlayerPrefs::Open(data)) return 1;
    const std::string song = lb::PlayerPrefs::GetString("SelectedMusic", "EN001");
    const int coins = lb::EncryptedPrefs::GetInt("coinNum", 200);
    const int stars = lb::PlayerPrefs::GetInt("starNum", 0);
    std::printf("song %s, new player %d, volume %.1f, coins %d, stars %d\n", song.c_str(),
                lb::PlayerPrefs::GetInt("isNewPlayer", 1), lb::PlayerPrefs::GetFloat("volume", 1), coins, stars);
    same = song == "EN003" && coins == 450 && stars == 0 && lb::PlayerPrefs::HasKey("volume");
    lb::PlayerPrefs::DeleteKey("volume");
    lb::PlayerPrefs::Save();
    same = same && !lb::PlayerPrefs::HasKey("volume");
    lb::PlayerPrefs::Close();
  }
  std::printf("encrypted value absent from the file: %s\n", hidden ? "yes" : "no");
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return same && hidden ? 0 : 1;
}
