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
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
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
  void Stop(CoroutineHandle h);
  void StopAllOwnedBy(const Component* owner);
  void StopAllOwnedByObject(const GameObject* go);
  void Tick();
  std::size_t runningCount() const;
  bool IsRunning(CoroutineHandle h) const;
  void StopEverything();

 private:
  void Resume(CoroutineRoot& r);
  void Finish(CoroutineRoot& r);
  std::vector<std::unique_ptr<CoroutineRoot>> roots_;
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
  uint64_t nextId_ = 1;
  bool ticking_ = false;
};

}  // namespace cf
