// Timer: a delayed call as a timed sequence owned by a component.
//
// Schedule(owner, delay, task) runs task once after `delay` seconds of game
// time; ScheduleRealtime waits real time. A delay of exactly 0 runs the task
// at once, inside the call. The sequence belongs to the owner: if the owner
// is destroyed or deactivated first, the task is dropped. A missing or
// inactive owner drops the task too (with a warning), since nothing would
// own the wait.
//
// The wait is a frameless timer record of the coroutine scheduler
// (CoroutineScheduler::StartTimer), which keeps a small task inline: it
// starts, is stopped and fires exactly as a coroutine that waits once and
// then calls the task would, and returns the same kind of handle.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/coroutine.h"

namespace cf {

class Timer {
 public:
  static CoroutineHandle Schedule(Component* owner, float delay, std::function<void()> task);
  static CoroutineHandle ScheduleRealtime(Component* owner, float delay, std::function<void()> task);

  // Any other callable goes into the record as it is, without a std::function.
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, std::function<void()>> && std::is_invocable_v<std::decay_t<F>&>)
  static CoroutineHandle Schedule(Component* owner, float delay, F&& task) {
    return Delayed(owner, delay, false, std::forward<F>(task));
  }
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, std::function<void()>> && std::is_invocable_v<std::decay_t<F>&>)
  static CoroutineHandle ScheduleRealtime(Component* owner, float delay, F&& task) {
    return Delayed(owner, delay, true, std::forward<F>(task));
  }

 private:
  // A zero delay calls at once: no record, no handle.
  template <class F>
  static CoroutineHandle Delayed(Component* owner, float delay, bool realtime, F&& task) {
    if (delay == 0.0f) {
      task();
      return {};
    }
    return Start(owner, delay, realtime, TimerTask(std::forward<F>(task)));
  }
  static CoroutineHandle DelayedFunction(Component* owner, float delay, bool realtime, std::function<void()> task);
  static CoroutineHandle Start(Component* owner, float delay, bool realtime, TimerTask&& task);
};

}  // namespace cf
