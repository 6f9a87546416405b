// Timer: a delayed call as a timed sequence owned by a component.
//
// Schedule(owner, delay, task) runs task once after `delay` seconds of game
// time; ScheduleRealtime waits real time. A delay of exactly 0 runs the task
// at once, inside the call. The sequence belongs to the owner: if the owner
// is destroyed or deactivated first, the task is dropped. A missing or
// inactive owner drops the task too (with a warning), since nothing would
// own the wait.
#pragma once

#include <functional>

#include "platform/coroutine.h"

namespace cf {

class Timer {
 public:
  static CoroutineHandle Schedule(Component* owner, float delay, std::function<void()> task);
  static CoroutineHandle ScheduleRealtime(Component* owner, float delay, std::function<void()> task);
};

}  // namespace cf
