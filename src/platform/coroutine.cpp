#include "platform/coroutine.h"

#include "platform/log.h"
#include "platform/world.h"

namespace cf {

namespace {
// The one error line for an exception that escaped a coroutine's body or a
// timer's call; called from inside the handler that caught it.
void LogEscapedException() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error(std::string("Lỗi coroutine: ") + e.what());
  } catch (...) {
    Log::Error("Lỗi coroutine: unknown exception");
  }
}
}  // namespace

void Coroutine::promise_type::unhandled_exception() {
  LogEscapedException();
  if (root) root->stopRequested = true;
}

Coroutine& Coroutine::operator=(Coroutine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Coroutine::~Coroutine() {
  if (h_) h_.destroy();
}

bool Coroutine::await_suspend(Handle parent) {
  promise_type& p = h_.promise();
  p.continuation = parent;
  p.root = parent.promise().root;
  p.inlineStart = true;
  h_.resume();
  p.inlineStart = false;
  // A child that ended at once lets the parent go on, unless it failed.
  if (h_.done()) return p.root && p.root->stopRequested;
  return true;
}

void Coroutine::promise_type::FinalAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.inlineStart) return;  // the parent's await_suspend continues it
  if (p.root && p.root->stopRequested) return;
  if (p.continuation) p.continuation.resume();
}

void WaitAwaiter::await_suspend(Coroutine::Handle h) const {
  CoroutineRoot* r = h.promise().root;
  if (!r) {
    Log::Error("Lỗi coroutine: a wait outside a started coroutine");
    return;
  }
  World& w = World::Current();
  r->resumePoint = h;
  r->wait = request;
  r->minFrame = w.time().frameCount + 1;
  switch (request.kind) {
    case WaitKind::GameTime:
      r->deadline = w.time().time + request.seconds;
      break;
    case WaitKind::RealTime:
      r->deadline = w.time().unscaledTime + request.seconds;
      break;
    default:
      r->deadline = 0;
      break;
  }
}

WaitAwaiter Wait(float seconds) { return {WaitSpec{WaitKind::GameTime, double(seconds), {}}}; }
WaitAwaiter WaitRealtime(float seconds) { return {WaitSpec{WaitKind::RealTime, double(seconds), {}}}; }
WaitAwaiter WaitUntil(std::function<bool()> p) { return {WaitSpec{WaitKind::Until, 0, std::move(p)}}; }
WaitAwaiter WaitWhile(std::function<bool()> p) { return {WaitSpec{WaitKind::While, 0, std::move(p)}}; }
WaitAwaiter NextFrame() { return {WaitSpec{WaitKind::NextFrame, 0, {}}}; }

// ----- scheduler -------------------------------------------------------------

CoroutineScheduler::~CoroutineScheduler() { StopEverything(); }

namespace {
constexpr std::size_t kMaxSpareRoots = 1024;
constexpr std::size_t kMaxSpareNodes = 256;
}  // namespace

CoroutineRoot& CoroutineScheduler::AddRoot(Component* owner) {
  std::unique_ptr<CoroutineRoot> root;
  if (!spareRoots_.empty()) {
    root = std::move(spareRoots_.back());
    spareRoots_.pop_back();
  } else {
    root = std::make_unique<CoroutineRoot>();
  }
  root->id = nextId_++;
  root->owner = owner;
  if (owner) {
    root->ownerSerial = owner->gameObject()->serial();
    auto it = ownedBy_.find(root->ownerSerial);
    if (it == ownedBy_.end()) {
      if (!spareNodes_.empty()) {
        auto node = std::move(spareNodes_.back());
        spareNodes_.pop_back();
        node.key() = root->ownerSerial;
        node.mapped() = {};
        it = ownedBy_.insert(std::move(node)).position;
      } else {
        it = ownedBy_.emplace(root->ownerSerial, OwnedList{}).first;
      }
    }
    OwnedList& mine = it->second;
    root->prevOwned = mine.last;
    (mine.last ? mine.last->nextOwned : mine.first) = root.get();
    mine.last = root.get();
    owner->gameObject()->Mark(kMarkCoroutineOwner);
  }
  CoroutineRoot& r = *root;
  roots_.push_back(std::move(root));
  return r;
}

CoroutineHandle CoroutineScheduler::Start(Component* owner, Coroutine&& c) {
  Coroutine::Handle h = c.release();
  if (!h) return {};
  CoroutineRoot& r = AddRoot(owner);
  r.top = h;
  r.resumePoint = h;
  h.promise().root = &r;
  // A coroutine that ends before its first wait is freed inside Resume.
  const uint64_t id = r.id;
  Resume(r);
  return {id};
}

CoroutineHandle CoroutineScheduler::StartTimer(Component* owner, float seconds, bool realtime, TimerTask&& task) {
  CoroutineRoot& r = AddRoot(owner);
  r.timer = true;
  r.task = std::move(task);
  // The coroutine's first run: straight to its wait, as WaitAwaiter records it.
  const TimeState& t = World::Current().time();
  r.wait = WaitSpec{realtime ? WaitKind::RealTime : WaitKind::GameTime, double(seconds), {}};
  r.minFrame = t.frameCount + 1;
  r.deadline = (realtime ? t.unscaledTime : t.time) + r.wait.seconds;
  return {r.id};
}

void CoroutineScheduler::Resume(CoroutineRoot& r) {
  r.running = true;
  r.wait = {};
  if (r.timer) {
    RunTask(r);
    r.running = false;
    Finish(r);
    return;
  }
  r.resumePoint.resume();
  r.running = false;
  if (r.top.done() || r.stopRequested) Finish(r);
}

// What the coroutine body would do after its wait, with its exception
// handling (Coroutine::promise_type::unhandled_exception).
void CoroutineScheduler::RunTask(CoroutineRoot& r) {
  try {
    r.task();
  } catch (...) {
    LogEscapedException();
    r.stopRequested = true;
  }
}

void CoroutineScheduler::Finish(CoroutineRoot& r) {
  if (r.finished) return;
  r.finished = true;
  if (r.ownerSerial) {
    auto it = ownedBy_.find(r.ownerSerial);
    if (it != ownedBy_.end()) {
      OwnedList& mine = it->second;
      (r.prevOwned ? r.prevOwned->nextOwned : mine.first) = r.nextOwned;
      (r.nextOwned ? r.nextOwned->prevOwned : mine.last) = r.prevOwned;
      r.prevOwned = r.nextOwned = nullptr;
      if (!mine.first) {
        if (spareNodes_.size() < kMaxSpareNodes)
          spareNodes_.push_back(ownedBy_.extract(it));
        else
          ownedBy_.erase(it);
      }
    }
  }
  if (r.top) {
    // Destroying the outermost frame destroys awaited children with it.
    r.top.destroy();
    r.top = nullptr;
  }
  // A timer's call goes when a coroutine's frame would, with what it holds.
  r.task.reset();
  if (!ticking_) Sweep();
}

// Drops finished records from roots_, keeping the order of the rest; the
// records are reset and kept for the next starts.
void CoroutineScheduler::Sweep() {
  auto out = roots_.begin();
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (!(*it)->finished) {
      if (out != it) *out = std::move(*it);
      ++out;
      continue;
    }
    if (spareRoots_.size() < kMaxSpareRoots) {
      **it = CoroutineRoot{};
      spareRoots_.push_back(std::move(*it));
    }
  }
  roots_.erase(out, roots_.end());
}

void CoroutineScheduler::Stop(CoroutineHandle h) {
  if (!h) return;
  for (auto& r : roots_)
    if (r->id == h.id && !r->finished) {
      if (r->running)
        r->stopRequested = true;
      else
        Finish(*r);
      return;
    }
}

// Each owning object's list holds exactly its unfinished coroutines in
// roots_ order, so the hits below are those a walk of roots_ would find,
// in the same order.
void CoroutineScheduler::StopAllOwnedBy(const Component* owner) {
  if (!owner || !(owner->gameObject()->marks() & kMarkCoroutineOwner)) return;
  auto it = ownedBy_.find(owner->gameObject()->serial());
  if (it == ownedBy_.end()) return;
  std::vector<CoroutineRoot*> hit;
  for (CoroutineRoot* r = it->second.first; r; r = r->nextOwned)
    if (!r->finished && r->owner.get() == owner) hit.push_back(r);
  for (CoroutineRoot* r : hit) {
    if (r->running)
      r->stopRequested = true;
    else
      Finish(*r);
  }
}

void CoroutineScheduler::StopAllOwnedByObject(const GameObject* go) {
  if (!go || !(go->marks() & kMarkCoroutineOwner)) return;
  auto it = ownedBy_.find(go->serial());
  if (it == ownedBy_.end()) return;
  std::vector<CoroutineRoot*> hit;
  for (CoroutineRoot* r = it->second.first; r; r = r->nextOwned) {
    if (r->finished) continue;
    Component* c = r->owner.get();
    if (c && c->gameObject() == go) hit.push_back(r);
  }
  for (CoroutineRoot* r : hit) {
    if (r->running)
      r->stopRequested = true;
    else
      Finish(*r);
  }
}

void CoroutineScheduler::StopEverything() {
  for (auto& r : roots_)
    if (!r->finished && (r->top || r->timer)) {
      r->finished = true;
      if (r->top) r->top.destroy();
      r->top = nullptr;
      r->task.reset();  // a timer's call goes where a coroutine's frame would
    }
  roots_.clear();
  ownedBy_.clear();
}

void CoroutineScheduler::Tick() {
  World& w = World::Current();
  const TimeState& t = w.time();
  ticking_ = true;
  // Coroutines started during this pass already ran to their first wait.
  std::size_t n = roots_.size();
  for (std::size_t i = 0; i < n; ++i) {
    CoroutineRoot* r = roots_[i].get();
    if (r->finished) continue;
    if (!r->owner) {
      Finish(*r);
      continue;
    }
    if (t.frameCount < r->minFrame) continue;
    bool ready = false;
    switch (r->wait.kind) {
      case WaitKind::GameTime:
        ready = t.time + 1e-7 >= r->deadline;
        break;
      case WaitKind::RealTime:
        ready = t.unscaledTime + 1e-7 >= r->deadline;
        break;
      case WaitKind::Until:
        ready = r->wait.predicate && r->wait.predicate();
        break;
      case WaitKind::While:
        ready = !r->wait.predicate || !r->wait.predicate();
        break;
      case WaitKind::NextFrame:
      case WaitKind::None:
        ready = true;
        break;
    }
    if (ready && !r->finished) Resume(*r);
  }
  ticking_ = false;
  Sweep();
}

std::size_t CoroutineScheduler::runningCount() const {
  std::size_t n = 0;
  for (auto& r : roots_)
    if (!r->finished) ++n;
  return n;
}

bool CoroutineScheduler::IsRunning(CoroutineHandle h) const {
  for (auto& r : roots_)
    if (r->id == h.id) return !r->finished;
  return false;
}

}  // namespace cf
