/*
 * Lays coins lane by lane past the end of the track, reusing pooled ones first, and finishes
 * pending coin flights on demand.
 */
#include "game/gameplay/coin_field.h"

#include "engine/core/transform.h"
#include "game/core/object_pool.h"
#include "game/gameplay/sliders.h"
#include "game/gameplay/track_builder.h"
#include "game/core/asset_names.h"

void CoinField::LandFlights() {
  // Emptying the member first keeps the loop valid if a completion adds a flight.
  auto flights = std::move(coinFlights);
  for (auto& f : flights) f.Complete();
}

lb::Routine CoinField::CreatingCoin(Sliders& s, TrackBuilder& track) {
  // Distance at the last entry plus 100: speed 30 and 60 s give 1900.
  float row = s.min_speed * s.time + 100;
  bool first = true;
  for (int r = 0; r < 10; ++r) {
    for (size_t lane = 0; lane < 4 && lane < s.raceLine.size(); ++lane) {
      lb::GameObject* go = ObjectPool::Instance()->GetInPool(asset_names::kCoinClone);
      if (go) {
        go->transform()->SetParent(s.coin.Get(), false);
        go->SetActive(true);
      } else {
        go = s.coinPrefab ? s.coinPrefab(s.coin.Get()) : lb::GameObject::Create(asset_names::kCoinClone, s.coin.Get());
        go->SetName(asset_names::kCoinClone);
      }
      PlaceTeleported(go, {s.raceLine[lane].x, row, -3});
      track.SleepCoin(go, row);
      if (first) {
        CoinPosY = row;
        first = false;
      }
      CoinPosLast = row;
      co_await lb::WaitForFixedUpdate{};
    }
    row += 6;
  }
  track.ResetLaneChooser();
  CoinPosLast += 18;
  ifCreatingCoin = false;
}
