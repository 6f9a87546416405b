// EventBus: typed announcements within one World.
//
// A feature that announces something several others react to (a level
// ended, a mission counted, a sound cue) publishes a plain struct; whoever
// cares subscribes to that struct's type. The publisher names no receiver,
// so a lower layer can tell a higher one without including it.
//
// Delivery is synchronous and in subscription order. A handler added while
// an event is being delivered first hears the next one; a handler removed
// meanwhile (or whose owning component was destroyed) is skipped. A
// subscription tied to a component ends with that component, so a
// component never has to undo what it connected; a Subscription handle
// ends when it is destroyed or disconnected, and may safely outlive the
// bus. The World owns one bus; a fresh World starts with no subscribers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/object.h"

namespace cf {

namespace detail {
template <class E>
inline constexpr char kEventKey = 0;

struct BusHandler {
  uint64_t id = 0;
  bool scoped = false;  // tied to `owner`
  Ref<Component> owner;
  std::function<void(const void*)> call;  // empty once removed
};

// The owner was destroyed, or asked to go with its object.
bool OwnerGone(const Ref<Component>& owner);

struct BusState {
  std::unordered_map<const void*, std::vector<BusHandler>> channels;
  uint64_t nextId = 1;
  int publishing = 0;  // nested deliveries in progress
  bool dirty = false;  // removed handlers wait for the outermost delivery to end

  void Remove(const void* key, uint64_t id);
  void Compact();
  // Drops the handlers of destroyed owners from one channel (subscribing
  // components come and go with scenes; most events are rare).
  void SweepDeadOwners(const void* key);
};
}  // namespace detail

class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::BusState> bus, const void* key, uint64_t id)
      : bus_(std::move(bus)), key_(key), id_(id) {}
  Subscription(Subscription&& o) noexcept : bus_(std::move(o.bus_)), key_(o.key_), id_(std::exchange(o.id_, 0)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Disconnect();
      bus_ = std::move(o.bus_);
      key_ = o.key_;
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Disconnect(); }

  void Disconnect() {
    if (id_ == 0) return;
    if (auto s = bus_.lock()) s->Remove(key_, id_);
    id_ = 0;
  }
  bool connected() const { return id_ != 0 && !bus_.expired(); }

 private:
  std::weak_ptr<detail::BusState> bus_;
  const void* key_ = nullptr;
  uint64_t id_ = 0;
};

class EventBus {
 public:
  EventBus() : state_(std::make_shared<detail::BusState>()) {}
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  // Heard until the returned handle is destroyed or disconnected.
  template <class E>
  [[nodiscard]] Subscription Subscribe(std::function<void(const E&)> handler) {
    uint64_t id = Add<E>(nullptr, std::move(handler));
    return Subscription(state_, &detail::kEventKey<E>, id);
  }
  // Heard for as long as `owner` lives.
  template <class E>
  void Subscribe(Component* owner, std::function<void(const E&)> handler) {
    Add<E>(owner, std::move(handler));
  }

  template <class E>
  void Publish(const E& event) {
    detail::BusState& s = *state_;
    auto it = s.channels.find(&detail::kEventKey<E>);
    if (it == s.channels.end()) return;
    ++s.publishing;
    // Index, not iterator: a handler may subscribe (and grow the vector).
    const std::size_t n = it->second.size();
    for (std::size_t i = 0; i < n; ++i) {
      detail::BusHandler& h = s.channels[&detail::kEventKey<E>][i];
      if (!h.call) continue;
      if (h.scoped) {
        if (detail::OwnerGone(h.owner)) {
          h.call = nullptr;
          s.dirty = true;
          continue;
        }
      }
      auto call = h.call;  // the handler may remove itself while it runs
      call(&event);
    }
    if (--s.publishing == 0 && s.dirty) s.Compact();
  }

  template <class E>
  std::size_t subscriberCount() const {
    auto it = state_->channels.find(&detail::kEventKey<E>);
    if (it == state_->channels.end()) return 0;
    std::size_t n = 0;
    for (const auto& h : it->second)
      if (h.call && (!h.scoped || !detail::OwnerGone(h.owner))) ++n;
    return n;
  }

 private:
  template <class E>
  uint64_t Add(Component* owner, std::function<void(const E&)> handler) {
    detail::BusState& s = *state_;
    if (s.publishing == 0) s.SweepDeadOwners(&detail::kEventKey<E>);
    detail::BusHandler h;
    h.id = s.nextId++;
    h.scoped = owner != nullptr;
    h.owner = owner;
    h.call = [f = std::move(handler)](const void* e) { f(*static_cast<const E*>(e)); };
    s.channels[&detail::kEventKey<E>].push_back(std::move(h));
    return s.channels[&detail::kEventKey<E>].back().id;
  }

  std::shared_ptr<detail::BusState> state_;
};

}  // namespace cf
