// Under the sanitizer build, allocations that SDL, fontconfig and FreeType keep for the
// life of the process are not our leaks; our own code is still checked.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2\nleak:libSDL2_ttf\nleak:libSDL2_image\nleak:libfontconfig\nleak:libfreetype\nleak:libharfbuzz\nleak:libglib\n";
}
