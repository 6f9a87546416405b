// Timed sequences on C++20 coroutines.
//
//   Coroutine IEFade(...) { co_await Wait(0.5f); ...; co_await NextFrame(); }
//   handle = component->StartCoroutine(IEFade(...));
//
// A started coroutine runs at once up to its first wait, then resumes at
// step 6 of the frame whose time satisfies the wait (never in the frame it
// began waiting). Every coroutine is owned by a component: it stops when the
// component is destroyed or its object leaves the active hierarchy, and a
// stop handle ends it early. Awaiting another Coroutine runs it as a child
// and continues when it finishes (the engine's "yield return StartCoroutine").
// Waits: Wait(s) in game time, WaitRealtime(s) in real time, WaitUntil(pred),
// WaitWhile(pred), NextFrame(). An exception escaping a coroutine is logged
// as an error and ends that coroutine only.
//
// A timer (Timer::Schedule: one wait, then one call) has no coroutine frame:
// its call sits in the scheduler's record in place of one, and the record
// goes through every step a one-wait coroutine would (same id, same place
// in the resume order, same frame), so nothing tells the two apart. A
// battle's volley schedules a few hundred in one frame, and a frame plus a
// std::function and a record per shot was most of that frame's allocation;
// records and the owner lists' nodes are reused for the same reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/coro_shim.h"
#include "platform/object.h"

namespace cf {

struct CoroutineRoot;

struct CoroutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const CoroutineHandle&) const = default;
};

class [[nodiscard]] Coroutine {
 public:
  struct promise_type {
    CoroutineRoot* root = nullptr;
    coro::coroutine_handle<> continuation;
    bool inlineStart = false;  // the parent's await_suspend is running this child
    Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    // No symmetric transfer: WebAssembly builds lack tail calls, and the
    // chains here are a few frames deep, so plain nested resumes are fine.
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Coroutine& operator=(Coroutine&& o) noexcept;
  Coroutine(const Coroutine&) = delete;
  ~Coroutine();

  // Awaiting a child coroutine.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  Handle h_;
};

enum class WaitKind { None, GameTime, RealTime, Until, While, NextFrame };

struct WaitSpec {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
  std::function<bool()> predicate;
};

// The awaitable every wait builds; reusable (Cachee keeps one per duration).
struct WaitAwaiter {
  WaitSpec request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const;
  void await_resume() const noexcept {}
};

WaitAwaiter Wait(float seconds);
WaitAwaiter WaitRealtime(float seconds);
WaitAwaiter WaitUntil(std::function<bool()> predicate);
WaitAwaiter WaitWhile(std::function<bool()> predicate);
WaitAwaiter NextFrame();

// The call of a timer: any callable, moved in; one that fits (the usual
// capture of a handle or two) is kept inline, a larger one on the heap.
class TimerTask {
 public:
  TimerTask() = default;
  template <class F, class D = std::decay_t<F>>
    requires(!std::is_same_v<D, TimerTask> && std::is_invocable_v<D&>)
  TimerTask(F&& f) {  // NOLINT converts like std::function
    if constexpr (sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<D>) {
      ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
      ops_ = &kInlineOps<D>;
    } else {
      ::new (static_cast<void*>(buf_)) D*(new D(std::forward<F>(f)));
      ops_ = &kHeapOps<D>;
    }
  }
  TimerTask(TimerTask&& o) noexcept : ops_(o.ops_) {
    if (ops_) ops_->move(buf_, o.buf_);
    o.ops_ = nullptr;
  }
  TimerTask& operator=(TimerTask&& o) noexcept {
    if (this != &o) {
      reset();
      ops_ = o.ops_;
      if (ops_) ops_->move(buf_, o.buf_);
      o.ops_ = nullptr;
    }
    return *this;
  }
  TimerTask(const TimerTask&) = delete;
  TimerTask& operator=(const TimerTask&) = delete;
  ~TimerTask() { reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  void operator()() { ops_->call(buf_); }
  void reset() {
    if (ops_) {
      const Ops* o = ops_;
      ops_ = nullptr;
      o->destroy(buf_);
    }
  }
  bool storedInline() const { return ops_ && ops_->isInline; }

 private:
  static constexpr std::size_t kInline = 56;  // a handle and a pool's callback (FxOnSpawn)
  struct Ops {
    void (*call)(void*);
    void (*move)(void* to, void* from) noexcept;  // leaves `from` destroyed
    void (*destroy)(void*) noexcept;
    bool isInline;
  };
  template <class D>
  static constexpr Ops kInlineOps{
      [](void* p) { (*static_cast<D*>(p))(); },
      [](void* to, void* from) noexcept {
        ::new (to) D(std::move(*static_cast<D*>(from)));
        static_cast<D*>(from)->~D();
      },
      [](void* p) noexcept { static_cast<D*>(p)->~D(); }, true};
  template <class D>
  static constexpr Ops kHeapOps{[](void* p) { (**static_cast<D**>(p))(); },
                                [](void* to, void* from) noexcept { ::new (to) D*(*static_cast<D**>(from)); },
                                [](void* p) noexcept { delete *static_cast<D**>(p); }, false};
  alignas(std::max_align_t) unsigned char buf_[kInline];
  const Ops* ops_ = nullptr;
};

struct CoroutineRoot {
  uint64_t id = 0;
  Ref<Component> owner;
  Coroutine::Handle top;
  coro::coroutine_handle<> resumePoint;  // innermost suspended frame
  WaitSpec wait;
  double deadline = 0;
  uint64_t minFrame = 0;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
  bool timer = false;  // no frame: `task` runs when the wait ends
  TimerTask task;
  uint64_t ownerSerial = 0;  // the owner's object, listed in the scheduler's ownedBy_
  // Its neighbours in that object's list while unfinished.
  CoroutineRoot* prevOwned = nullptr;
  CoroutineRoot* nextOwned = nullptr;
};

// Owned by the World; resumes coroutines at step 6.
class CoroutineScheduler {
 public:
  ~CoroutineScheduler();
  CoroutineHandle Start(Component* owner, Coroutine&& c);
  // Exactly what starting `Coroutine { co_await Wait(seconds) (or
  // WaitRealtime); task(); }` would do, without the frame. The owner must be
  // active (Timer checks, as Component::StartCoroutine does).
  CoroutineHandle StartTimer(Component* owner, float seconds, bool realtime, TimerTask&& task);
  void Stop(CoroutineHandle h);
  void StopAllOwnedBy(const Component* owner);
  void StopAllOwnedByObject(const GameObject* go);
  void Tick();
  std::size_t runningCount() const;
  bool IsRunning(CoroutineHandle h) const;
  void StopEverything();

 private:
  CoroutineRoot& AddRoot(Component* owner);
  void Resume(CoroutineRoot& r);
  void RunTask(CoroutineRoot& r);
  void Finish(CoroutineRoot& r);
  void Sweep();
  std::vector<std::unique_ptr<CoroutineRoot>> roots_;
  std::vector<std::unique_ptr<CoroutineRoot>> spareRoots_;  // finished, reset, kept for reuse
  // Unfinished coroutines per owning object (by serial, never reused), in
  // the order they were started, which is their order in roots_: a tree
  // going inactive asks for each of its nodes, and a frame where a crowd's
  // death effects end switches off a dozen objects that each own one timer
  // among a thousand, so the answer must not cost a walk of every
  // running coroutine.
  struct OwnedList {
    CoroutineRoot* first = nullptr;
    CoroutineRoot* last = nullptr;
  };
  std::unordered_map<uint64_t, OwnedList> ownedBy_;
  std::vector<std::unordered_map<uint64_t, OwnedList>::node_type> spareNodes_;
  uint64_t nextId_ = 1;
  bool ticking_ = false;
};

}  // namespace cf
