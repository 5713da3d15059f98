#pragma once
// The lanebeat executable run as a player runs it (a script, or one screen alone) over one
// data folder that outlives each run, and the pictures it takes, read back by region.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "engine/render/texture.h"
#include "tests/storage/temp_folder.h"

class ProfileRuns : public ::testing::Test {
protected:
  lb::test::TempFolder dir{"profile"};

  struct Result {
    int code = -1;
    std::string out, err;
  };

  // `lanebeat ARGS` with the packaged content; stdout and stderr kept apart.
  Result Lanebeat(const std::string& args) {
    const auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
    const std::string cmd = std::string(LB_BINARY_DIR) + "/bin/lanebeat " + args + " --content-dir " + LB_BINARY_DIR + "/content >" +
                            out.string() + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read(out);
    r.err = Read(err);
    return r;
  }
  // A session of the whole game over the test's data folder, from the first scene.
  Result Script(const std::string& name, const std::string& script) {
    const auto file = dir.path() / (name + ".script");
    std::ofstream(file) << script;
    return Lanebeat("--headless --json --seed 3 --script " + file.string() + " --data-dir " + (dir.path() / "data").string());
  }
  std::string Shot(const std::string& name) const { return (dir.path() / (name + ".png")).string(); }

  static std::string Read(const std::filesystem::path& p) {
    std::stringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
  }
};

// Pixels in a box (canvas units from the frame's centre, y up) that pass a test.
inline int CountIn(const lb::Texture2D& t, lb::Vector2 centre, lb::Vector2 size, const std::function<bool(lb::Color)>& pass) {
  int n = 0;
  for (int y = static_cast<int>(960 - centre.y - size.y / 2); y < static_cast<int>(960 - centre.y + size.y / 2); ++y)
    for (int x = static_cast<int>(540 + centre.x - size.x / 2); x < static_cast<int>(540 + centre.x + size.x / 2); ++x)
      if (pass(t.GetPixel(x, y))) ++n;
  return n;
}

inline std::function<bool(lb::Color)> Near(lb::Color c, float tolerance = 0.1f) {
  return [c, tolerance](lb::Color p) {
    return std::abs(p.r - c.r) < tolerance && std::abs(p.g - c.g) < tolerance && std::abs(p.b - c.b) < tolerance;
  };
}
