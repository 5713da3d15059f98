#pragma once
// The profile screen's objects, its entry on the home screen ("ProfileEntry", showing the
// player's avatar), and the ranking own row's pickers.
#include "engine/core/transform.h"
#include "game/look/personal_info.h"

namespace profile_screen {

// Builds the screen under `parent` (its own canvas when null); it hides itself once built.
PersonalInfo* Build(lb::Transform* parent = nullptr);
// The screen, built on first use, shown; Escape closes it.
PersonalInfo* Open();
void Close();

}  // namespace profile_screen

// The home screen's profile entry and the ranking own row's country and avatar pickers.
void InstallProfileScreens();
