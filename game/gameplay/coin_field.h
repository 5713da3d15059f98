#pragma once
// The level director's coin field: forty coins in ten rows past the last tile, laid out one
// a physics step, and the small coins still flying to the counter (the level's end lands
// them first, so every coin touched is counted). Owned by Sliders.
#include <vector>

#include "engine/core/routine.h"
#include "engine/tween/tween.h"

class Sliders;
class TrackBuilder;

class CoinField {
public:
  lb::Routine CreatingCoin(Sliders& s, TrackBuilder& track);
  void AddFlight(lb::Sequence flight) { coinFlights.push_back(flight); }
  void LandFlights();

private:
  friend class Sliders;
  bool ifCreatingCoin = false;
  float CoinPosY = 0;
  float CoinPosLast = 0;
  std::vector<lb::Sequence> coinFlights;
};
