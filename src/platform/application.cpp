/*
 * Holds the pause and quit flags and the listener lists in one process-wide state, and broadcasts
 * each change to components of the given World first and to outside listeners second. The flag is
 * set before anyone is called, so a callback that reports the same change again returns at once.
 */
#include "platform/application.h"

#include <algorithm>

#include "platform/replay_log.h"
#include "platform/world.h"

namespace cf {
namespace {
struct AppState {
  bool paused = false;
  bool quitting = false;
  int nextId = 1;
  std::vector<std::pair<int, Application::PauseListener>> pause;
  std::vector<std::pair<int, std::function<void()>>> quit;
};
AppState& S() {
  static AppState s;
  return s;
}

// Gathers Refs before the first call, since a callback may create or destroy objects and upset a
// walk over the live lists. A Ref that has gone null by its turn is skipped.
template <class Keep, class F>
void ForEachLive(World& w, const Keep& keep, const F& f) {
  std::vector<Ref<Component>> comps;
  for (const auto& o : w.objects())
    if (o)
      for (const auto& c : o->components())
        if (c->live() && keep(*c)) comps.emplace_back(c.get());
  for (auto& r : comps)
    if (Component* c = r.get()) f(c);
}
}  // namespace

bool Application::isPaused() { return S().paused; }
bool Application::isQuitting() { return S().quitting; }
bool Application::quitRequested() { return S().quitting; }

void Application::SetPaused(World& w, bool paused) {
  if (S().paused == paused) return;
  if (ReplayLog::recording()) ReplayLog::Note({"pause", paused});
  S().paused = paused;
  ForEachLive(
      w, [](const Component& c) { return c.hearsApplicationPause(); },
      [&](Component* c) { c->OnApplicationPause(paused); });
  // Iterates over a copy, so a listener may add or remove listeners; one removed during the
  // broadcast is still called this time.
  auto listeners = S().pause;
  for (auto& [id, l] : listeners) l(paused);
}

void Application::Quit(World& w) {
  if (S().quitting) return;
  S().quitting = true;
  ForEachLive(
      w, [](const Component&) { return true; }, [&](Component* c) { c->OnApplicationQuit(); });
  auto listeners = S().quit;
  for (auto& [id, l] : listeners) l();
}

// Listeners and nextId survive, so ids handed out earlier stay valid and unique.
void Application::Reset() {
  S().paused = false;
  S().quitting = false;
}

int Application::AddPauseListener(PauseListener l) {
  int id = S().nextId++;
  S().pause.emplace_back(id, std::move(l));
  return id;
}
int Application::AddQuitListener(std::function<void()> l) {
  int id = S().nextId++;
  S().quit.emplace_back(id, std::move(l));
  return id;
}
// Both lists draw ids from one counter, so an id matches at most one entry; an unknown id removes
// nothing.
void Application::RemoveListener(int id) {
  auto& p = S().pause;
  p.erase(std::remove_if(p.begin(), p.end(), [id](auto& e) { return e.first == id; }), p.end());
  auto& q = S().quit;
  q.erase(std::remove_if(q.begin(), q.end(), [id](auto& e) { return e.first == id; }), q.end());
}

}  // namespace cf
