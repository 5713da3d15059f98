/*
 * Checks named timers that are made and removed by events on a bus, and the hooks and delayed
 * actions of the assist object. A create request makes the registry build a timer, keep it under
 * its name and hand it to the request's create callback. The timer then waits for a start, and
 * ticks arrive as frames advance game time. The module has to be accessed once before the first
 * dispatch, because it starts listening on the bus at that point.
 */
#include "core_fixture.h"

#include "engine/core/log.h"
#include "game/core/mono_assist.h"
#include "game/core/time_module.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class TimerTest : public CoreFixture {
protected:
  TimerTest() {
    MonoAssist::ResetForTests();
    TimeModule::Instance();  // listens on the bus from now on
  }
  // Timers are removed by the names noted in the list, so a test that builds a request by hand has
  // to add its name itself. A name whose timer has already left the registry does no harm.
  ~TimerTest() override {
    // The registry lives for the run: leave it empty for the next test.
    for (const std::string& name : std::vector<std::string>(names))
      EventCenter::Dispatch(EventEnum::Timer_Destroy, std::make_shared<DAQCreateTimerInfo>(name, nullptr, nullptr, 1.f));
  }

  // A request whose create callback keeps the timer.
  std::shared_ptr<DAQCreateTimerInfo> Request(const std::string& name, float freq = 1.f, float delay = 0.f,
                                              DAQTimerType type = DAQTimerType::Repeat) {
    names.push_back(name);
    return std::make_shared<DAQCreateTimerInfo>(
        name, [this](const std::shared_ptr<DAQTimer>& t) { timer = t; }, [this](DAQTimer&) { ++ticks; }, freq, delay,
        type);
  }

  std::shared_ptr<DAQTimer> timer;
  int ticks = 0;
  std::vector<std::string> names;
};

TEST_F(TimerTest, AOnceTimerTicksOnceAfterDelayAndPeriodThenLeavesTheRegistry) {
  int stops = 0;
  auto info = Request("once", 1.f, 0.5f, DAQTimerType::Once);
  info->SetOnStop([&](DAQTimer&) { ++stops; });
  EventCenter::Dispatch(EventEnum::Timer_Create, info);
  ASSERT_TRUE(timer);
  EXPECT_FALSE(timer->RunToggle());
  EXPECT_EQ(TimeModule::Instance()->timerDictionary().count("once"), 1u);
  timer->Start();
  // The tick is due after the delay and one period, 0.5 + 1 = 1.5 s. There is none at 1.4 s and
  // one at 1.7 s, which leaves room for the tick hook starting a frame late.
  engine.RunSeconds(1.4);
  EXPECT_EQ(ticks, 0);
  engine.RunSeconds(0.3);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timer->TickCount(), 1);
  EXPECT_FALSE(timer->RunToggle());
  EXPECT_EQ(stops, 1);  // stopped once, though the registry stops it again on removal
  EXPECT_EQ(TimeModule::Instance()->timerDictionary().count("once"), 0u);
  engine.RunSeconds(3);
  EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, ARepeatTimerPausedContinuesItsPeriodWithoutMakingUpTicks) {
  EventCenter::Dispatch(EventEnum::Timer_Create, Request("rep", 1.f));
  timer->Start();
  engine.RunSeconds(2.55);  // ticks at about 1.1 and 2.1 (the tick hook starts a frame late)
  EXPECT_EQ(ticks, 2);
  timer->Pause();
  engine.RunSeconds(5);
  EXPECT_EQ(ticks, 2);
  float covered = timer->RunTime();
  timer->Resume();
  // RunTime gives the part of the current period that is already covered. With 0.45 s covered,
  // 0.55 s remain: this runs 0.4 s and stops short of the tick, and the next 0.3 s cross it. The
  // five paused seconds count for nothing.
  engine.RunSeconds(1.0 - covered - 0.15);
  EXPECT_EQ(ticks, 2);
  engine.RunSeconds(0.3);
  EXPECT_EQ(ticks, 3);
}

TEST_F(TimerTest, GameTimeDrivesTimersSoTheyStopWithTheGame) {
  EventCenter::Dispatch(EventEnum::Timer_Create, Request("scaled", 0.5f));
  timer->Start();
  lb::Time::SetTimeScale(0);
  engine.RunSeconds(3);
  EXPECT_EQ(ticks, 0);
  lb::Time::SetTimeScale(1);
  // With a period of 0.5 s, 0.75 s of running time holds one tick. Had the stopped three seconds
  // been saved up, more would arrive here.
  engine.RunSeconds(0.75);
  EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, DuplicateNamesAndMissingCallbacksAreLogged) {
  lb::LogCapture log;
  EventCenter::Dispatch(EventEnum::Timer_Create, Request("dup"));
  auto first = timer;
  // Cleared so that the second request has to fill it again. Otherwise the comparison below would
  // hold even if no timer had been handed over.
  timer.reset();
  EventCenter::Dispatch(EventEnum::Timer_Create, Request("dup", 3.f));
  EXPECT_TRUE(log.Contains("尝试创建重名【dup】计时器"));
  EXPECT_EQ(timer, first);  // the existing timer is handed over
  auto bare = std::make_shared<DAQCreateTimerInfo>("bare", nullptr, [](DAQTimer&) {}, 1.f);
  names.push_back("bare");
  EventCenter::Dispatch(EventEnum::Timer_Create, bare);
  EXPECT_TRUE(log.Contains("【bare】计时器创建回调为空！"));
  EXPECT_EQ(TimeModule::Instance()->timerDictionary().count("bare"), 1u);
  // Destroying what is not there, or with no request, is ignored.
  EventCenter::Dispatch(EventEnum::Timer_Destroy, std::make_shared<DAQCreateTimerInfo>("nope", nullptr, nullptr, 1.f));
  EventCenter::Dispatch(EventEnum::Timer_Destroy);
  // The two entries are "dup" and "bare": the duplicate request added none, and the two ignored
  // destroy requests removed none.
  EXPECT_EQ(TimeModule::Instance()->timerDictionary().size(), 2u);
}

TEST_F(TimerTest, StoppedDuringItsDelayItStaysQuietAndARestartWaitsTheWholeDelayOnce) {
  EventCenter::Dispatch(EventEnum::Timer_Create, Request("delayed", 0.5f, 1.f));
  timer->Start();
  engine.RunSeconds(0.5);
  timer->Stop();
  engine.RunSeconds(3);
  EXPECT_EQ(ticks, 0);
  timer->Start();
  timer->Start();  // a second start while delaying does not count the delay twice
  // A delay of 1 s and a period of 0.5 s put the tick at about 1.5 s, so there is none at 1.45 s
  // and one at 1.65 s. The 0.5 s of delay spent before the stop is not credited, or the tick would
  // come at about 1 s.
  engine.RunSeconds(1.45);
  EXPECT_EQ(ticks, 0);
  engine.RunSeconds(0.2);
  EXPECT_EQ(ticks, 1);
  timer->Stop();
  EXPECT_GE(timer->RunningTimeForStop_Milliseconds(), 0.0);
}

TEST_F(TimerTest, ItsRunningTimeIsTheGameTimeFromStartToStop) {
  // The period of 10 s is longer than the whole run, so no tick falls into the measurement.
  EventCenter::Dispatch(EventEnum::Timer_Create, Request("measured", 10.f));
  timer->StartByCoverTime(0);
  engine.RunSeconds(1.5);
  lb::Time::SetTimeScale(0);  // a paused game adds frames but no game time
  engine.RunSeconds(2);
  lb::Time::SetTimeScale(1);
  timer->Stop();
  EXPECT_NEAR(timer->RunningTimeForStop_Milliseconds(), 1500, 1);
}

// Runs without the fixture because one engine has to end before the next begins. The timer "old"
// is left in place on purpose: it must be gone with its engine and not show up in the second one.
TEST(TimerRunTest, ANewEngineStartsWithAnEmptyRegistryThatStillHearsTheBus) {
  {
    lb::Engine first(lb::EngineConfig{.simulated = true});
    TimeModule::Instance();
    EventCenter::Dispatch(EventEnum::Timer_Create, std::make_shared<DAQCreateTimerInfo>("old", nullptr, [](DAQTimer&) {}, 1.f));
    EXPECT_EQ(TimeModule::Instance()->timerDictionary().count("old"), 1u);
  }
  lb::Engine second(lb::EngineConfig{.simulated = true});
  EXPECT_TRUE(TimeModule::Instance()->timerDictionary().empty());
  std::shared_ptr<DAQTimer> made;
  EventCenter::Dispatch(EventEnum::Timer_Create, std::make_shared<DAQCreateTimerInfo>(
                                                     "new", [&](const std::shared_ptr<DAQTimer>& t) { made = t; }, [](DAQTimer&) {}, 1.f));
  EXPECT_TRUE(made);
  EXPECT_EQ(TimeModule::Instance()->timerDictionary().size(), 1u);
  // Takes the timer out again, so that the registry is not left with an entry from this test.
  EventCenter::Dispatch(EventEnum::Timer_Destroy, made->TimerInfo());
}

class MonoAssistTest : public CoreFixture {};

TEST_F(MonoAssistTest, OneTimeActionsRunOnceWhenTheirTimeIsUpIncludingOnesAddedMeanwhile) {
  MonoAssist::ResetForTests();
  MonoAssist* assist = MonoAssist::Instance();
  std::vector<std::string> ran;
  // The chained action is added while the due actions are being run, and with no delay it still
  // runs in that same frame. The pass over the list therefore has to cope with the list growing
  // under it.
  assist->AddOneTimeAction(0.f, [&] {
    ran.push_back("now");
    assist->AddOneTimeAction(0.f, [&] { ran.push_back("chained"); });
  });
  // Frames are 0.1 s long, so 0.25 s are not up after the first frame but are well passed after
  // five more.
  assist->AddOneTimeAction(0.25f, [&] { ran.push_back("later"); });
  engine.RunFrame();
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "chained"}));
  engine.RunFrames(5);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "chained", "later"}));
  EXPECT_TRUE(assist->OneTimeActionList.empty());
}

TEST_F(MonoAssistTest, DispatcherHooksRunInTheirOrderAndRemoveByIdentity) {
  MonoAssist::ResetForTests();
  MonoAssist* assist = MonoAssist::Instance();
  std::vector<std::string> ran;
  int key = 0;
  // Each hook made here carries the address of key, whatever its name and callback. The value of
  // key plays no part; the address is the identity that a later removal is matched by.
  auto hook = [&](const char* n) { return MonoAssist::Hook(&key + 0, [&ran, n] { ran.push_back(n); }); };
  // The hooks are added in another order than they run in, so the expected list shows the order of
  // the phases and not that of registration.
  assist->AddEventUpdate_After(MonoAssist::Hook(&ran, [&] { ran.push_back("after"); }));
  assist->AddEventUpdate(hook("update"));
  assist->AddEventLateUpdate(MonoAssist::Hook(&assist, [&] { ran.push_back("late"); }));
  assist->AddEventFixedUpdate(MonoAssist::Hook(&key, [&] { ran.push_back("fixed"); }));
  engine.RunFrame();
  // A 0.1 s frame holds five physics steps.
  EXPECT_EQ(ran, (std::vector<std::string>{"fixed", "fixed", "fixed", "fixed", "fixed", "update", "after", "late"}));
  ran.clear();
  assist->RemoveEventUpdate(hook("ignored name, same key"));
  // A removal needs the key alone, so the callback may be null.
  assist->RemoveEventFixedUpdate(MonoAssist::Hook(&key, nullptr));
  engine.RunFrame();
  EXPECT_EQ(ran, (std::vector<std::string>{"after", "late"}));
}

}  // namespace
