#pragma once
// The beat maps under tests/gameplay/fixtures, read whole ("" when missing).
#include <fstream>
#include <sstream>
#include <string>

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(LB_SOURCE_DIR) + "/tests/gameplay/fixtures/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
