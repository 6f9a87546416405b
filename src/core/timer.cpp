/*
 * Checks a delayed call before handing it to the world's coroutine scheduler. The std::function
 * overloads pass through DelayedFunction, which handles zero delays and empty tasks; the header's
 * templates join them at Start, which refuses a missing or inactive owner with an empty handle.
 */
#include "core/timer.h"

#include <typeinfo>

#include "platform/log.h"
#include "platform/world.h"

namespace cf {

CoroutineHandle Timer::Start(Component* owner, float delay, bool realtime, TimerTask&& task) {
  if (!owner) {
    Log::Warning("Timer: a task without an owner was dropped");
    return {};
  }
  // Component::StartCoroutine's own refusal, word for word.
  GameObject* go = owner->gameObject();
  if (!go || !go->activeInHierarchy()) {
    Log::Warning("Coroutine '" + TypeNameOf(typeid(*owner)) + "' couldn't be started: the object '" +
                 (go ? go->name : std::string("?")) + "' is inactive");
    return {};
  }
  return owner->world().coroutines().StartTimer(owner, delay, realtime, std::move(task));
}

CoroutineHandle Timer::DelayedFunction(Component* owner, float delay, bool realtime, std::function<void()> task) {
  // Comes before the owner check in Start, so a zero delay runs the task even with a null owner.
  if (delay == 0.0f) {
    if (task) task();
    return {};
  }
  // The inner check matters because calling an empty std::function would throw when the timer
  // fires.
  return Start(owner, delay, realtime, [t = std::move(task)] {
    if (t) t();
  });
}

CoroutineHandle Timer::Schedule(Component* owner, float delay, std::function<void()> task) {
  return DelayedFunction(owner, delay, false, std::move(task));
}

CoroutineHandle Timer::ScheduleRealtime(Component* owner, float delay, std::function<void()> task) {
  return DelayedFunction(owner, delay, true, std::move(task));
}

}  // namespace cf
