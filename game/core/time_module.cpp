/*
 * Creates, runs and drops named timers in answer to events. The registry listens for Timer_Create,
 * stores a shared DAQTimer under the request's name and passes it to the create callback, which
 * can start it. A started timer first hooks its delay routine to MonoAssist's update, and once the
 * delay is over swaps that hook for the tick routine. A one-shot timer stops itself after its tick
 * and dispatches Timer_Destroy, which makes the registry erase it.
 */
#include "game/core/time_module.h"

#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "game/core/mono_assist.h"

#include <cmath>

DAQCreateTimerInfo::DAQCreateTimerInfo(std::string timerName, CreateTimerCallBack createCallBack,
                                       TimerCallBack onTick, float timerFrequency, float delayTime,
                                       DAQTimerType timerType, TimerCallBack onPause, TimerCallBack onStop)
    : timerName_(std::move(timerName)),
      createCallBack_(std::move(createCallBack)),
      onTick_(std::move(onTick)),
      timerFrequency_(timerFrequency),
      delayTime_(delayTime),
      timerType_(timerType),
      onPause_(std::move(onPause)),
      onStop_(std::move(onStop)) {}

// The request's pause and stop callbacks are the timer's own from the start, so a caller
// that asks to hear about them does.
DAQTimer::DAQTimer(std::shared_ptr<DAQCreateTimerInfo> info)
    : timerInfo_(std::move(info)), onStop_(timerInfo_->OnStop()), onPause_(timerInfo_->OnPause()) {}

Delegate<> DAQTimer::DelayHook() {
  // The hook holds only a weak pointer, so being registered with MonoAssist does not keep a
  // dropped timer alive.
  return Delegate<>(&delayKey_, [w = weak_from_this()] {
    if (auto self = w.lock()) self->DelayRoutine();
  });
}

Delegate<> DAQTimer::TickHook() {
  return Delegate<>(&tickKey_, [w = weak_from_this()] {
    if (auto self = w.lock()) self->TickRoutine();
  });
}

void DAQTimer::HookDelay() {
  // A timer already counting its delay does not count it twice.
  if (isHangLauncher_ || delayHooked_) return;
  if (MonoAssist* assist = MonoAssist::Instance()) {
    assist->AddEventUpdate(DelayHook());
    delayHooked_ = true;
  }
}

void DAQTimer::Start() {
  if (runToggle_) return;
  runToggle_ = true;
  startTime_ = lb::Time::timeAsDouble();
  HookDelay();
}

void DAQTimer::StartByCoverTime(float runTime) {
  if (runToggle_) return;
  // Counts as time already run in the first period: with a frequency of 5 and a runTime of 2, the
  // first tick is due 3 seconds after the delay ends.
  runTime_ = runTime;
  runToggle_ = true;
  startTime_ = lb::Time::timeAsDouble();
  HookDelay();
}

void DAQTimer::DelayRoutine() {
  currentDelayTime_ += lb::Time::deltaTime();
  // A delay of 0 passes this test on the first call, so the tick hook still goes in from here and
  // not from Start.
  if (currentDelayTime_ < timerInfo_->DelayTime()) return;
  currentDelayTime_ = 0;
  MonoAssist* assist = MonoAssist::Instance();
  if (!assist) return;
  assist->RemoveEventUpdate(DelayHook());
  delayHooked_ = false;
  assist->AddEventUpdate(TickHook());
  isHangLauncher_ = true;
}

void DAQTimer::TickRoutine() {
  if (!runToggle_) return;
  runTime_ += lb::Time::deltaTime();
  // A period ends on the first frame that reaches the frequency: at 1 second with frames of 0.3,
  // the tick comes at 1.2 and counting begins again from 0.
  if (runTime_ < timerInfo_->TimerFrequency()) return;
  ++tickCount_;
  auto keep = shared_from_this();  // the tick may destroy the timer's registry entry
  if (timerInfo_->OnTick()) timerInfo_->OnTick()(*this);
  // Reset after the callback, which can therefore still read the elapsed period through RunTime().
  runTime_ = 0;
  if (timerInfo_->TimerType() == DAQTimerType::Once) {
    Stop();
    EventCenter::Dispatch(EventEnum::Timer_Destroy, timerInfo_);
  }
}

void DAQTimer::Pause() {
  // The tick hook stays registered and TickRoutine returns early, so runTime_ is kept: paused at 2
  // of 5 seconds, the timer has 3 left after Resume.
  runToggle_ = false;
  pauseTime_ = lb::Time::timeAsDouble();
  if (onPause_) onPause_(*this);
}

void DAQTimer::Resume() { runToggle_ = true; }

void DAQTimer::Stop() {
  // Stopping a stopped timer (the registry does after a one-shot tick) is not a second stop.
  bool wasLive = runToggle_ || isHangLauncher_ || delayHooked_;
  runToggle_ = false;
  // A paused timer still has a hook registered, so it counts as live and gets its stop callback.
  if (!wasLive) return;
  stopTime_ = lb::Time::timeAsDouble();
  if (MonoAssist* assist = MonoAssist::Instance()) {
    assist->RemoveEventUpdate(TickHook());
    if (delayHooked_) assist->RemoveEventUpdate(DelayHook());
  }
  delayHooked_ = false;
  currentDelayTime_ = 0;
  isHangLauncher_ = false;
  if (onStop_) onStop_(*this);
}

// The fraction is cut off, not rounded: a run of 2.3456 seconds gives 2345.
double DAQTimer::RunningTimeForStop_Milliseconds() const {
  return std::trunc((stopTime_ - startTime_) * 1000.0);
}

namespace {
TimeModule* gInstance = nullptr;
}  // namespace

TimeModule* TimeModule::Instance() {
  // The registry lives for the run: its timers and its listeners end with the engine.
  static const bool resetAtShutdown = (lb::ResetAtShutdown([] {
                                         delete gInstance;
                                         gInstance = nullptr;
                                       }),
                                       true);
  (void)resetAtShutdown;
  if (!gInstance) gInstance = new TimeModule();
  return gInstance;
}

TimeModule::TimeModule() { EventRegister(); }

TimeModule::~TimeModule() {
  // The key address identifies the listener, so a null function is enough. Both listeners capture
  // this and must be gone before the registry is.
  EventCenter::RemoveListener(EventEnum::Timer_Create, EventAction(&createKey_, nullptr));
  EventCenter::RemoveListener(EventEnum::Timer_Destroy, EventAction(&destroyKey_, nullptr));
}

void TimeModule::EventRegister() {
  EventCenter::AddListener(EventEnum::Timer_Create, EventAction(&createKey_, [this](const std::any& o) { OnCreateTimer(o); }));
  EventCenter::AddListener(EventEnum::Timer_Destroy, EventAction(&destroyKey_, [this](const std::any& o) { OnDestroyTimer(o); }));
}

namespace {
std::shared_ptr<DAQCreateTimerInfo> InfoOf(const std::any& obj) {
  // The payload must hold exactly this shared_ptr type; for another type the cast yields null and
  // the handlers ignore the event.
  if (auto* p = std::any_cast<std::shared_ptr<DAQCreateTimerInfo>>(&obj)) return *p;
  return nullptr;
}
}  // namespace

void TimeModule::OnCreateTimer(const std::any& obj) {
  auto info = InfoOf(obj);
  if (!info) return;
  const std::string& name = info->TimerName();
  auto it = timers_.find(name);
  if (it != timers_.end()) {
    // The first timer keeps the name and its own request; the new request's callback below is
    // handed that existing timer.
    lb::Log::Error("尝试创建重名【{0}】计时器", name);
  } else {
    if (!info->OnTick()) lb::Log::Error("【{0}】计时器没有OnTick回调！", name);
    it = timers_.emplace(name, std::make_shared<DAQTimer>(info)).first;
  }
  if (info->CreateCallBack()) {
    std::shared_ptr<DAQTimer> timer = it->second;
    info->CreateCallBack()(timer);
  } else {
    lb::Log::Error("【{0}】计时器创建回调为空！", name);
  }
}

void TimeModule::OnDestroyTimer(const std::any& obj) {
  auto info = InfoOf(obj);
  if (!info) return;
  auto it = timers_.find(info->TimerName());
  if (it == timers_.end()) return;
  // The copy keeps the timer alive while its stop callback runs. That callback may dispatch
  // Timer_Destroy itself, so the entry is then erased by name, which does no harm if it has
  // already gone.
  std::shared_ptr<DAQTimer> timer = it->second;
  timer->Stop();
  timers_.erase(info->TimerName());
}
