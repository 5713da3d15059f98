/*
 * Plays the reward animation in which coins pop up, wait and fly to the counter. The balance grows
 * as each coin lands, not when ShowCoins is called.
 */
#include <algorithm>
#include <memory>

#include "engine/core/random.h"
#include "engine/tween/shortcuts.h"
#include "game/core/object_pool.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/sliders.h"
#include "game/gameplay/tiles.h"
#include "game/core/asset_names.h"

void Sliders::SetRewardCounter(lb::Transform* canvas, lb::Transform* counter, Prefab coinTemplate) {
  rewardCoinPrefab_ = std::move(coinTemplate);
  menuCanvas_ = canvas;
  menuCoinCounter_ = counter;
}

void Sliders::ShowCoins(int amount) {
  if (amount <= 0) return;
  // For 23 this makes 2 + 3 = 5 coins: the first three to land add 1 each, the other two add 10
  // each.
  const int n = amount / 10 + amount % 10;
  // The first (amount mod 10) coins to land add 1, the rest 10: shared by this flight's coins.
  auto ones = std::make_shared<int>(amount % 10);
  lb::Transform* parent = menuCanvas_ ? menuCanvas_.Get() : transform();
  lb::Ref<Sliders> self(this);
  for (int i = 1; i <= n; ++i) {
    lb::GameObject* go = ObjectPool::Instance()->GetInPool("CoinItem(Clone)");
    if (go) {
      go->transform()->SetParent(parent, false);
      go->SetActive(true);
    } else {
      go = rewardCoinPrefab_ ? rewardCoinPrefab_(parent) : lilcoinPrefab ? lilcoinPrefab(parent) : lb::GameObject::CreateUI("CoinItem(Clone)", parent);
      go->SetName("CoinItem(Clone)");
    }
    if (auto* lil = go->GetComponent<lilCoin>()) lil->needToChangeParent = false;
    go->transform()->SetLocalScale({0, 0, 0});
    go->transform()->SetLocalPosition({lb::Random::Range(-75.f, 75.f), lb::Random::Range(-75.f, 75.f), 0});
    // Spreads the starts over one second whatever the count: five coins start at 0.2, 0.4 and so
    // on up to 1.
    const float delay = static_cast<float>(i) / static_cast<float>(n);
    lb::Ref<lb::GameObject> coinRef(go);
    lb::Sequence seq = lb::Tweens::NewSequence();
    seq.AppendInterval(delay);
    seq.AppendCallback([self, i] {
      if (self && i % 3 == 0 && self->playSound) self->playSound(asset_names::kSoundCoinAppear, 1);
    });
    seq.Append(lb::DOScale(go->transform(), lb::Vector3{1, 1, 0}, 0.1f));
    if (auto* img = go->GetComponent<SpriteSlot>()) {
      lb::Color c = img->color();
      c.a = 0;
      img->SetColor(c);
      seq.Join(lb::DOFade(img, 1.f, 0.1f, go));
    }
    seq.AppendInterval(0.7f);
    // The target is read once here, so a counter that moves later is not followed.
    const lb::Vector3 target = menuCoinCounter_ ? menuCoinCounter_->position() : go->transform()->position();
    seq.Append(lb::DOMove(go->transform(), target, 1.f));
    seq.AppendCallback([self, coinRef, ones] {
      // Crediting does not depend on self or the coin still existing; those are checked separately
      // below.
      if (auto* m = CoinStarManager::Instance()) {
        const int add = *ones > 0 ? 1 : 10;
        if (*ones > 0) --*ones;
        m->SetCoinNum(m->CoinNum() + add);
      }
      if (coinRef) ObjectPool::Instance()->PutInPool(coinRef.Get());
      if (self && self->playSound) {
        self->playSound(asset_names::kSoundCoinGain, 0.5f);
        self->playSound(asset_names::kSoundCoinCollect, 0.5f);
      }
    });
    // Finished flights are dropped before each new one is added, so the list does not grow from
    // one reward to the next.
    rewardFlights_.erase(std::remove_if(rewardFlights_.begin(), rewardFlights_.end(), [](const lb::Sequence& f) { return !f.IsActive(); }),
                         rewardFlights_.end());
    rewardFlights_.push_back(seq);
  }
}
