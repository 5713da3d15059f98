/*
 * Runs real engine frames and checks the order of component callbacks, deferred destruction,
 * component queries and scene changes, then seeded random draws and log formatting. Recorder
 * components append "id:callback" strings to a vector that the fixture publishes through a global
 * pointer. Tests clear that vector between phases, so an expectation covers just the calls made
 * since the last clear. The random and log tests use neither the fixture nor an engine.
 */
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"

#include <gtest/gtest.h>

using namespace lb;

namespace {

// Null outside a running ObjectTest body, and Recorder then drops its events. Recorder reaches the
// vector this way because the engine calls its callbacks with no argument that could carry it.
std::vector<std::string>* gEvents = nullptr;

// The id goes in front of each event, so that one list can show how the callbacks of several
// objects interleave.
struct Recorder : Component {
  explicit Recorder(std::string id = "r") : id(std::move(id)) {}
  std::string id;
  void Rec(const char* what) { if (gEvents) gEvents->push_back(id + ":" + what); }
  void Awake() override { Rec("Awake"); }
  void OnEnable() override { Rec("OnEnable"); }
  void Start() override { Rec("Start"); }
  void Update() override { Rec("Update"); }
  void OnDisable() override { Rec("OnDisable"); }
  void OnDestroy() override { Rec("OnDestroy"); }
};

struct Marker : Component {};

// The engine is declared after events and so is destroyed first. TearDown has cleared gEvents by
// then, so callbacks during engine shutdown record nothing.
class ObjectTest : public ::testing::Test {
protected:
  void SetUp() override { gEvents = &events; }
  void TearDown() override { gEvents = nullptr; }
  std::vector<std::string> events;
  Engine engine;
};

TEST_F(ObjectTest, LifeCycleRunsInOrderAndInactiveObjectsWaitForActivation) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>("a");
  GameObject* off = GameObject::Create("b");
  // Deactivated before the component is added: with the object inactive, adding the Recorder must
  // not trigger even Awake.
  off->SetActive(false);
  off->AddComponent<Recorder>("b");
  engine.RunFrame();
  EXPECT_EQ(events, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:Update"}));

  events.clear();
  off->SetActive(true);
  engine.RunFrame();
  // b:Start comes before a:Update, so a newly activated object is started ahead of the frame's
  // updates. For a, only Update repeats.
  EXPECT_EQ(events, (std::vector<std::string>{"b:Awake", "b:OnEnable", "b:Start", "a:Update", "b:Update"}));

  events.clear();
  // No frame runs between these calls and the check: both callbacks must fire inside SetActive,
  // and Awake and Start must not come again.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"a:OnDisable", "a:OnEnable"}));
}

TEST_F(ObjectTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsReadAsNone) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  auto* rec = child->AddComponent<Recorder>("c");
  Ref<GameObject> refParent(parent);
  Ref<Recorder> refRec(rec);
  engine.RunFrame();
  // Drops the first frame's Awake to Update, so the list below holds only what the destroy causes.
  events.clear();

  Destroy(parent);
  EXPECT_TRUE(refParent);  // still there until the frame ends
  EXPECT_TRUE(parent->IsDestroying());
  engine.RunFrame();
  EXPECT_FALSE(refParent);
  EXPECT_FALSE(refRec);
  // Only the parent was passed to Destroy, yet the child's component goes with it, disabled before
  // it is destroyed. There is no c:Update, so a doomed component is not updated in its last frame.
  EXPECT_EQ(events, (std::vector<std::string>{"c:OnDisable", "c:OnDestroy"}));
  EXPECT_EQ(GameObject::Find("child"), nullptr);
}

TEST_F(ObjectTest, DestroyingAComponentLeavesItsObject) {
  GameObject* go = GameObject::Create("go");
  auto* m = go->AddComponent<Marker>();
  Ref<Marker> ref(m);
  Destroy(m);
  EXPECT_EQ(go->GetComponent<Marker>(), nullptr);  // queries skip what is going
  engine.RunFrame();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Ref<GameObject>(go));
}

TEST_F(ObjectTest, ComponentQueriesHonourInactiveChildren) {
  GameObject* root = GameObject::Create("root");
  GameObject* a = GameObject::Create("a", root->transform());
  GameObject* b = GameObject::Create("b", a->transform());
  // Added to the deeper object first, so the expected {ma, mb} below proves hierarchy order and
  // not the order of adding.
  auto* mb = b->AddComponent<Marker>();
  auto* ma = a->AddComponent<Marker>();
  a->SetActive(false);

  EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), ma);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{ma, mb}));
  EXPECT_TRUE(root->GetComponentsInChildren<Marker>().empty());
  // The search starts at the object itself, so b finds its own marker before the one on its parent
  // a.
  EXPECT_EQ(b->GetComponentInParent<Marker>(true), mb);
  EXPECT_EQ(root->transform()->Find("a/b"), b->transform());
  EXPECT_EQ(root->transform()->Find("a/x"), nullptr);
  EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
  EXPECT_EQ(FindObjectOfType<Marker>(true), ma);
  a->SetActive(true);
  EXPECT_EQ(FindObjectsOfType<Marker>().size(), 2u);
  EXPECT_EQ(GameObject::Find("root/a/b"), b);
}

TEST_F(ObjectTest, SceneLoadKeepsSurvivorsAndRunsTheBuilderBetweenFrames) {
  int built = 0;
  SceneManager::Register("Next", [&] {
    ++built;
    GameObject::Create("fromNext");
  });
  GameObject* keep = GameObject::Create("keep");
  GameObject* keepChild = GameObject::Create("keepChild", keep->transform());
  DontDestroyOnLoad(keep);
  GameObject* gone = GameObject::Create("gone");
  Ref<GameObject> goneRef(gone), keepRef(keep), childRef(keepChild);

  // Only queues the load: the builder has not run when this returns, and the next frame runs it
  // once.
  SceneManager::LoadScene("Next");
  EXPECT_EQ(built, 0);
  engine.RunFrame();
  EXPECT_EQ(built, 1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Next");
  EXPECT_FALSE(goneRef);
  EXPECT_TRUE(keepRef);
  // keepChild was never marked itself; it survives because its parent was.
  EXPECT_TRUE(childRef);
  EXPECT_NE(GameObject::Find("fromNext"), nullptr);

  LogCapture log;
  // An unregistered name is logged and leaves nothing pending, so no later frame tries to load it.
  SceneManager::LoadScene("Missing");
  EXPECT_TRUE(log.Contains("Missing"));
  EXPECT_FALSE(SceneManager::IsLoadPending());
}

TEST(RandomTest, SameSeedSameDrawsAndRangesHold) {
  Random::InitState(42);
  std::vector<int> a;
  for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 4));
  Random::InitState(42);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 4), a[static_cast<size_t>(i)]);
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(-3, 3);
    EXPECT_GE(v, -3);
    // The integer range excludes its upper bound, while the float range below may return it.
    EXPECT_LT(v, 3);
    float f = Random::Range(1.5f, 2.5f);
    EXPECT_GE(f, 1.5f);
    EXPECT_LE(f, 2.5f);
  }
  // An empty integer range gives back its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(LogTest, PositionalPlaceholdersAndCapture) {
  LogCapture cap;
  Log::SetStderr(false);
  Log::Info("{1} before {0}", "b", "a");
  // Without arguments the text is not treated as a format, so braces in a plain message come
  // through.
  Log::Info("plain {0} braces kept when no args");
  Log::SetStderr(true);
  // ASSERT, not EXPECT, because the lines below index into the list. It also shows that capture
  // works with stderr off.
  ASSERT_EQ(cap.Texts().size(), 2u);
  EXPECT_EQ(cap.Texts()[0], "a before b");
  EXPECT_EQ(cap.Texts()[1], "plain {0} braces kept when no args");
}

}  // namespace
