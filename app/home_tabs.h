#pragma once
// The home menu's tabs opened on the screens of this build (the ranking screen so far).
void InstallHomeTabScreens();
