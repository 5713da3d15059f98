#pragma once
// Facts about the device the game runs on, as the platform layer reports them.
#include "engine/core/application.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lb {

class Device {
public:
  // A random identifier made once per install and kept in the data folder ("device_id"):
  // 32 lower-case hex digits. It is never derived from machine or hardware ids, so it says
  // nothing about the machine and a new install gets a new one.
  static std::string UniqueIdentifier();
  // The same for an explicit data folder (tests, tools).
  static std::string UniqueIdentifierIn(const std::filesystem::path& dataFolder);

  // "Linux 6.1.0 x86_64" and the like.
  static std::string OperatingSystem();
  static std::string Model();
  static RuntimePlatform Platform() { return Application::platform(); }
  // Language and region the user runs in, "en-US" form; "en" when nothing says otherwise.
  static std::string Locale();
  // The system language's name as the engine reports it ("English", "Spanish",
  // "ChineseSimplified", "ChineseTraditional", ...), from the locale; "Unknown" for others.
  static std::string SystemLanguage();
  static Rect SafeArea();

  // Tests pin the identifier; nullopt goes back to the file.
  static void OverrideUniqueIdentifier(std::optional<std::string> id);
  // Forgets the identifiers read so far, so the next call reads the file again.
  static void ResetForTests();

  static constexpr const char* kIdFileName = "device_id";
};

}  // namespace lb
