/*
 * Checks the static EventCenter: which listeners a dispatch reaches, in what order and with what
 * argument. Listeners append what they hear to one shared list, and the tests compare that list
 * with the expected calls. The center outlives each test, so the fixture empties it before and
 * after.
 */
#include "game/core/event_center.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gHeard;

struct Listener {
  std::string name;
  void On(const std::any& obj) {
    // The pointer form of any_cast gives null for an empty or differently typed argument instead
    // of throwing, so a dispatch without one is recorded as "a-".
    const int* v = std::any_cast<int>(&obj);
    gHeard.push_back(name + (v ? std::to_string(*v) : "-"));
  }
};

class EventCenterTest : public ::testing::Test {
protected:
  EventCenterTest() {
    EventCenter::Clear();
    gHeard.clear();
  }
  // The registered actions point at the fixture's own listeners, which are about to be destroyed.
  ~EventCenterTest() override { EventCenter::Clear(); }
  Listener a{"a"}, b{"b"};
  // Builds a new action on each call, so removal works only because actions with the same target
  // and method compare equal.
  EventAction A() { return EventAction::Bind<&Listener::On>(&a); }
  EventAction B() { return EventAction::Bind<&Listener::On>(&b); }
};

TEST_F(EventCenterTest, ListenersRunInOrderWithTheArgument) {
  EventCenter::AddListener(EventEnum::DebugNum, A());
  EventCenter::AddListener(EventEnum::DebugNum, B());
  EventCenter::Dispatch(EventEnum::DebugNum, 3);
  EventCenter::Dispatch(EventEnum::DebugNum);
  EventCenter::Dispatch(EventEnum::LoadHall, 1);  // nobody listens
  EXPECT_EQ(gHeard, (std::vector<std::string>{"a3", "b3", "a-", "b-"}));
}

TEST_F(EventCenterTest, AddedTwiceRemovedOnceRunsOnceAndRemovingAllLeavesSilence) {
  EventCenter::AddListener(EventEnum::OverTip, A());
  // Adding twice stacks two entries, and one removal takes away just one of them.
  EventCenter::AddListener(EventEnum::OverTip, A());
  EventCenter::RemoveListener(EventEnum::OverTip, A());
  EventCenter::RemoveListener(EventEnum::OverTip, B());     // not there: nothing changes
  EventCenter::RemoveListener(EventEnum::SpawnChances, A());  // no entry at all
  EventCenter::Dispatch(EventEnum::OverTip, 1);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"a1"}));
  EventCenter::RemoveListener(EventEnum::OverTip, A());
  EventCenter::Dispatch(EventEnum::OverTip, 2);
  EXPECT_EQ(gHeard.size(), 1u);
}

TEST_F(EventCenterTest, ChangesMadeByAListenerCountFromTheNextDispatch) {
  Listener late{"late"};
  // Runs first and changes the list while it is being dispatched: "late" must wait, and B, though
  // removed, is still called this once.
  EventCenter::AddListener(EventEnum::LoadHall, EventAction(&late, [&](const std::any&) {
    gHeard.push_back("adder");
    EventCenter::AddListener(EventEnum::LoadHall, EventAction::Bind<&Listener::On>(&late));
    EventCenter::RemoveListener(EventEnum::LoadHall, B());
  }));
  EventCenter::AddListener(EventEnum::LoadHall, B());
  EventCenter::Dispatch(EventEnum::LoadHall, 1);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"adder", "b1"}));
  gHeard.clear();
  EventCenter::Dispatch(EventEnum::LoadHall, 2);
  // B is gone by now. The adder has added "late" a second time during this dispatch, but that
  // entry again counts only from the next one, so "late2" appears once.
  EXPECT_EQ(gHeard, (std::vector<std::string>{"adder", "late2"}));
}

TEST_F(EventCenterTest, AFailingListenerEndsTheDispatchAndTheCallerSeesIt) {
  EventCenter::AddListener(EventEnum::RegisterCar, A());
  EventCenter::AddListener(EventEnum::RegisterCar, EventAction(&b, [](const std::any&) { throw std::runtime_error("x"); }));
  EventCenter::AddListener(EventEnum::RegisterCar, EventAction::Bind<&Listener::On>(&b));
  // The exception reaches the caller and the third listener is never called; the first one's "a5"
  // stays recorded.
  EXPECT_THROW(EventCenter::Dispatch(EventEnum::RegisterCar, 5), std::runtime_error);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"a5"}));
}

}  // namespace
