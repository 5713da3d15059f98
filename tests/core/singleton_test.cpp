/*
 * Checks the two singleton bases: the component kind, which lives on a scene object, and the plain
 * kind, an ordinary object made on first access. The fixture clears the state of both component
 * probes first, so that an instance from an earlier test cannot answer; the cases then create,
 * load over or destroy objects and compare the pointer the accessor gives. The engine case does
 * without the fixture because it has to own the lifetime of two engines in turn.
 */
#include "core_fixture.h"

#include "engine/core/log.h"
#include "game/core/mono_singleton.h"

struct SoundProbe : MonoSingleton<SoundProbe> {};

namespace {

struct PanelProbe : MonoSingleton<PanelProbe> {};
struct Store : Singleton<Store> {
  int value = 7;
};

class SingletonTest : public CoreFixture {
protected:
  SingletonTest() {
    SoundProbe::ResetForTests();
    PanelProbe::ResetForTests();
  }
};

TEST_F(SingletonTest, AccessWithNoObjectMakesOnePersistentObjectNamedAfterTheType) {
  SoundProbe* a = SoundProbe::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject()->name(), "SoundProbe");
  EXPECT_EQ(SoundProbe::Instance(), a);
  EXPECT_EQ(lb::FindObjectsOfType<SoundProbe>().size(), 1u);
  lb::SceneManager::LoadSceneImmediate("Other");
  EXPECT_EQ(SoundProbe::Instance(), a);  // survived the scene load
  EXPECT_EQ(lb::GameObject::Find("level-thing"), nullptr);
}

TEST_F(SingletonTest, AnObjectPlacedInTheSceneBecomesTheInstanceAndSurvives) {
  PanelProbe* placed = lb::GameObject::Create("Panels")->AddComponent<PanelProbe>();
  EXPECT_EQ(PanelProbe::Instance(), placed);
  lb::SceneManager::LoadSceneImmediate("Other");
  EXPECT_EQ(PanelProbe::Instance(), placed);
}

TEST_F(SingletonTest, TwoObjectsLogTheErrorAndTheFirstFoundIsAnsweredEveryTime) {
  lb::LogCapture log;
  PanelProbe* first = lb::GameObject::Create("one")->AddComponent<PanelProbe>();
  lb::GameObject::Create("two")->AddComponent<PanelProbe>();
  EXPECT_EQ(PanelProbe::Instance(), first);
  EXPECT_EQ(PanelProbe::Instance(), first);
  // Two accesses but one error: the second access does not report the duplicate again.
  EXPECT_EQ(log.Count("不应该存在多个单例！"), 1u);
}

TEST_F(SingletonTest, AfterTheObjectIsDestroyedTheAccessorAnswersNoneUntilANewOneIsMade) {
  SoundProbe* a = SoundProbe::Instance();
  lb::Destroy(a->gameObject());
  // The frame lets the destruction requested above be carried out before the accessor is asked
  // again.
  engine.RunFrame();
  EXPECT_EQ(SoundProbe::Instance(), nullptr);
  EXPECT_EQ(SoundProbe::Instance(), nullptr);  // and no new object was made
  EXPECT_TRUE(lb::FindObjectsOfType<SoundProbe>().empty());
  SoundProbe* b = lb::GameObject::Create("again")->AddComponent<SoundProbe>();
  EXPECT_EQ(SoundProbe::Instance(), b);
}

TEST(MonoSingletonEngineTest, ANewEngineStartsWithNoInstanceAndMakesItsOwn) {
  {
    lb::Engine first(lb::EngineConfig{.simulated = true});
    ASSERT_NE(SoundProbe::Instance(), nullptr);
  }  // its objects are destroyed with it
  lb::Engine second(lb::EngineConfig{.simulated = true});
  SoundProbe* again = SoundProbe::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->gameObject()->name(), "SoundProbe");
}

TEST(PlainSingletonTest, MadeOnceOnFirstAccess) {
  Store* s = Store::Instance();
  // A new Store starts at 7, so reading 9 back through another access shows it is the same object.
  s->value = 9;
  EXPECT_EQ(Store::Instance(), s);
  EXPECT_EQ(Store::Instance()->value, 9);
}

}  // namespace
