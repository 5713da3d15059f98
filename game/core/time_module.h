#pragma once
// Frame-driven timers for plain objects. Ask for one by dispatching Timer_Create with a
// DAQCreateTimerInfo; its create callback hands over the DAQTimer, which is then started.
// Dispatch Timer_Destroy with the same request to get rid of it.
#include "game/core/delegate.h"
#include "game/core/event_center.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

enum class DAQTimerType { Once = 0, Repeat = 1 };

class DAQTimer;
using CreateTimerCallBack = std::function<void(const std::shared_ptr<DAQTimer>&)>;
using TimerCallBack = std::function<void(DAQTimer&)>;

class DAQCreateTimerInfo {
public:
  DAQCreateTimerInfo(std::string timerName, CreateTimerCallBack createCallBack, TimerCallBack onTick,
                     float timerFrequency, float delayTime = 0, DAQTimerType timerType = DAQTimerType::Repeat,
                     TimerCallBack onPause = nullptr, TimerCallBack onStop = nullptr);

  const std::string& TimerName() const { return timerName_; }
  const CreateTimerCallBack& CreateCallBack() const { return createCallBack_; }
  float TimerFrequency() const { return timerFrequency_; }
  void SetTimerFrequency(float seconds) { timerFrequency_ = seconds; }
  float DelayTime() const { return delayTime_; }
  DAQTimerType TimerType() const { return timerType_; }
  const TimerCallBack& OnTick() const { return onTick_; }
  const TimerCallBack& OnPause() const { return onPause_; }
  const TimerCallBack& OnStop() const { return onStop_; }
  DAQCreateTimerInfo& SetOnPause(TimerCallBack onPause) { onPause_ = std::move(onPause); return *this; }
  DAQCreateTimerInfo& SetOnStop(TimerCallBack onStop) { onStop_ = std::move(onStop); return *this; }

private:
  std::string timerName_;
  CreateTimerCallBack createCallBack_;
  TimerCallBack onTick_;
  float timerFrequency_;
  float delayTime_;
  DAQTimerType timerType_;
  TimerCallBack onPause_;
  TimerCallBack onStop_;
};

class DAQTimer : public std::enable_shared_from_this<DAQTimer> {
public:
  explicit DAQTimer(std::shared_ptr<DAQCreateTimerInfo> info);

  const std::shared_ptr<DAQCreateTimerInfo>& TimerInfo() const { return timerInfo_; }
  // "Running": set by Start and Resume, cleared by Pause and Stop.
  bool RunToggle() const { return runToggle_; }
  float CurrentDelayTime() const { return currentDelayTime_; }
  float RunTime() const { return runTime_; }
  int TickCount() const { return tickCount_; }
  // When it was last started, stopped and paused, in seconds of game time (the clock its
  // ticks count in, so a run's length agrees with its ticks and repeats in simulation).
  double StartTime() const { return startTime_; }
  double StopTime() const { return stopTime_; }
  double PauseTime() const { return pauseTime_; }
  const TimerCallBack& OnStop() const { return onStop_; }
  const TimerCallBack& OnPause() const { return onPause_; }
  // The tick is hooked to MonoAssist's per-frame update (the start delay is over).
  bool IsHangLauncher() const { return isHangLauncher_; }

  void Start();
  // Starts with `runTime` seconds of the first period already covered.
  void StartByCoverTime(float runTime);
  void Pause();
  void Resume();
  void Stop();
  // From the last start to the last stop, in whole milliseconds.
  double RunningTimeForStop_Milliseconds() const;

private:
  void HookDelay();
  void DelayRoutine();
  void TickRoutine();
  Delegate<> DelayHook();
  Delegate<> TickHook();

  std::shared_ptr<DAQCreateTimerInfo> timerInfo_;
  bool runToggle_ = false;
  float currentDelayTime_ = 0;
  float runTime_ = 0;
  int tickCount_ = 0;
  double startTime_ = 0, stopTime_ = 0, pauseTime_ = 0;
  TimerCallBack onStop_, onPause_;
  bool isHangLauncher_ = false;
  bool delayHooked_ = false;
  char delayKey_ = 0, tickKey_ = 0;  // their addresses tell this timer's two hooks apart
};

class TimeModule {
public:
  static TimeModule* Instance();
  ~TimeModule();
  const std::map<std::string, std::shared_ptr<DAQTimer>>& timerDictionary() const { return timers_; }

protected:
  TimeModule();
  void EventRegister();

private:
  void OnCreateTimer(const std::any& obj);
  void OnDestroyTimer(const std::any& obj);
  std::map<std::string, std::shared_ptr<DAQTimer>> timers_;
  char createKey_ = 0, destroyKey_ = 0;  // their addresses name the two listeners
};
