// Cachee: shared lookup caches with no eviction.
//
// GetWFS(seconds) hands out one reusable wait per distinct duration.
// Get<T>(object) remembers the component T of an object (the challenge's
// GetEnemy / GetSpot / GetImage are thin wrappers over it). Keys are object
// handles with generations, so a destroyed object's entry can never answer
// for a new object that reuses its slot; stale entries simply never match.
#pragma once

#include <unordered_map>

#include "platform/coroutine.h"
#include "platform/object.h"

namespace cf {

class Cachee {
 public:
  static const WaitAwaiter& GetWFS(float seconds);

  template <class T>
  static T* Get(GameObject* go) {
    if (!go) return nullptr;
    auto& m = Map<T>();
    uint64_t key = (uint64_t(go->id().index) << 32) | go->id().gen;
    auto it = m.find(key);
    if (it != m.end()) {
      if (T* t = it->second.get()) return t;
    }
    T* t = go->GetComponent<T>();
    m[key] = Ref<T>(t);
    return t;
  }

  template <class T>
  static std::size_t CachedCount() {
    return Map<T>().size();
  }

 private:
  template <class T>
  static std::unordered_map<uint64_t, Ref<T>>& Map() {
    static std::unordered_map<uint64_t, Ref<T>> m;
    return m;
  }
};

}  // namespace cf
