/*
 * Checks the pool that keeps finished objects by name for reuse. Putting an object in deactivates
 * it and marks its ObjPoolCheck; taking one clears the mark but leaves activation to the caller.
 * The tests also follow objects through deletion, scene loads and clearing, running a frame where
 * destruction has to take effect.
 */
#include "core_fixture.h"

#include "engine/core/transform.h"
#include "game/core/object_pool.h"

namespace {

class ObjectPoolTest : public CoreFixture {
protected:
  ObjectPoolTest() {
    // The pool is shared between tests, so it is reset before the instance is fetched.
    ObjectPool::ResetForTests();
    pool = ObjectPool::Instance();
  }
  lb::GameObject* Tile(const char* name = "LightSlider") { return lb::GameObject::Create(name); }
  ObjectPool* pool = nullptr;
};

TEST_F(ObjectPoolTest, PutDeactivatesAndTakingAnswersTheEarliestStillInactive) {
  lb::GameObject* a = Tile();
  lb::GameObject* b = Tile();
  pool->PutInPool(a);
  pool->PutInPool(b);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(a->GetComponent<ObjPoolCheck>()->IsPut());
  EXPECT_EQ(pool->GetInPool("LightSlider"), a);
  EXPECT_FALSE(a->activeSelf());  // the caller places and activates it
  EXPECT_FALSE(a->GetComponent<ObjPoolCheck>()->IsPut());
  // The first object is still inactive but already taken, so the second one is answered.
  EXPECT_EQ(pool->GetInPool("LightSlider"), b);
  EXPECT_EQ(pool->GetInPool("LightSlider"), nullptr);
  EXPECT_EQ(pool->GetInPool("HeavySlider"), nullptr);  // a name never put in
}

TEST_F(ObjectPoolTest, PuttingTheSameObjectTwiceLeavesOneEntry) {
  lb::GameObject* a = Tile("金币(Clone)");
  pool->PutInPool(a);
  pool->PutInPool(a);
  EXPECT_EQ(pool->pool["金币(Clone)"].size(), 1u);
  EXPECT_EQ(pool->GetInPool("金币(Clone)"), a);
  EXPECT_EQ(pool->GetInPool("金币(Clone)"), nullptr);
}

TEST_F(ObjectPoolTest, DeleteDestroysThatNameOnly) {
  // A Ref turns false once its object is destroyed, where a raw pointer would dangle.
  lb::Ref<lb::GameObject> a = Tile("LongSlider");
  lb::GameObject* keep = Tile("clickEffect");
  pool->PutInPool(a.Get());
  pool->PutInPool(keep);
  pool->DeleteInPool("LongSlider");
  EXPECT_EQ(pool->GetInPool("LongSlider"), nullptr);
  // Destruction is complete only after a frame has run.
  engine.RunFrame();
  EXPECT_FALSE(a);
  EXPECT_EQ(pool->GetInPool("clickEffect"), keep);
}

TEST_F(ObjectPoolTest, ParkedObjectsSurviveSceneLoadsAndClearPoolDestroysThem) {
  lb::GameObject* parked = Tile("CoinItem(Clone)");
  // Being a child of the pool is what carries the object through the scene load; being in the pool
  // is not enough.
  parked->transform()->SetParent(pool->transform());
  pool->PutInPool(parked);
  lb::Ref<lb::GameObject> left = Tile();  // pooled in place, so it goes with its scene
  pool->PutInPool(left.Get());
  lb::SceneManager::LoadSceneImmediate("Other");
  EXPECT_FALSE(left);
  EXPECT_EQ(pool->GetInPool("LightSlider"), nullptr);  // the lost one is skipped, not answered
  lb::Ref<lb::GameObject> kept = parked;
  EXPECT_EQ(pool->GetInPool("CoinItem(Clone)"), parked);
  // Put back because the line above took it out, and ClearPool is to find it parked.
  pool->PutInPool(parked);
  pool->ClearPool();
  engine.RunFrame();
  EXPECT_FALSE(kept);
  EXPECT_EQ(pool->transform()->childCount(), 0);
  EXPECT_TRUE(pool->pool.empty());
}

}  // namespace
