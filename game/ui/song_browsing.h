#pragma once
// Puts the tab menu and the song hall on the level scene's home screen.
void InstallSongBrowsing();
