/*
 * Handles removal of event handlers: by id, by owner, and by a cleanup of the emptied ones.
 */
#include "platform/event_bus.h"

#include <algorithm>

namespace cf::detail {

bool OwnerGone(const Ref<Component>& owner) {
  Component* c = owner.get();
  if (!c || c->destroyRequested()) return true;
  GameObject* go = c->gameObject();
  // A component without a game object is judged by its own state alone.
  return go && go->destroyRequested();
}

void BusState::Remove(const void* key, uint64_t id) {
  auto it = channels.find(key);
  if (it == channels.end()) return;
  auto& list = it->second;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].id != id) continue;
    // Publish walks this list by index, so during a delivery the handler is only emptied; erasing
    // would shift later ones. Publish calls Compact when the outermost delivery ends.
    if (publishing > 0) {
      list[i].call = nullptr;
      dirty = true;
    } else {
      list.erase(list.begin() + std::ptrdiff_t(i));
    }
    return;
  }
}

void BusState::Compact() {
  dirty = false;
  for (auto& [key, list] : channels)
    list.erase(std::remove_if(list.begin(), list.end(), [](const BusHandler& h) { return !h.call; }), list.end());
}

void BusState::SweepDeadOwners(const void* key) {
  auto it = channels.find(key);
  if (it == channels.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const BusHandler& h) { return !h.call || (h.scoped && OwnerGone(h.owner)); }),
             list.end());
}

}  // namespace cf::detail
