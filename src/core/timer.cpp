#include "core/timer.h"

#include "platform/log.h"

namespace cf {
namespace {
Coroutine DelayThen(float delay, bool realtime, std::function<void()> task) {
  if (realtime)
    co_await WaitRealtime(delay);
  else
    co_await Wait(delay);
  if (task) task();
}

CoroutineHandle ScheduleImpl(Component* owner, float delay, std::function<void()> task, bool realtime) {
  if (delay == 0.0f) {
    if (task) task();
    return {};
  }
  if (!owner) {
    Log::Warning("Timer: a task without an owner was dropped");
    return {};
  }
  return owner->StartCoroutine(DelayThen(delay, realtime, std::move(task)));
}
}  // namespace

CoroutineHandle Timer::Schedule(Component* owner, float delay, std::function<void()> task) {
  return ScheduleImpl(owner, delay, std::move(task), false);
}
CoroutineHandle Timer::ScheduleRealtime(Component* owner, float delay, std::function<void()> task) {
  return ScheduleImpl(owner, delay, std::move(task), true);
}

}  // namespace cf
