// The typed pools of the wave-defence mode: small pools keyed by numbers
// (or BossId), one shared instance each, reached as `ins()`.
//
// TypedPool<Self, Key, Element, kTracksOut> is the one design behind all
// six. Elements are made as inactive children of the pool object; a dry
// queue grows by one copy of the last entry whose tag matches the key.
// Pools that keep `notInQueue` remember what they handed out, so EnQueueAll
// can take everything back at once (a stage ends, the coins have landed).
// There is no check for an element returned twice: it is queued twice, as
// callers have always relied on returning exactly once.
//
// The pools of the challenge's own types (Enemy, Boss, GiftBox, SpaceStone)
// are declared next to those types with this template.
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "core/game_context.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace cf {

template <class Key>
struct TypedPoolEntry {
  Key tag{};
  TemplateRef template_;
  int size = 0;
};

template <class Self, class Key, class Element, bool kTracksOut>
class TypedPool : public Component {
 public:
  std::vector<TypedPoolEntry<Key>> pools;
  std::map<Key, std::deque<Ref<Element>>> poolDictionary;
  TemplateRef preb;
  std::vector<Ref<Element>> notInQueue;  // used only when kTracksOut

  static Self* ins() { return ins_.get(); }

  void Awake() override { ins_ = static_cast<Self*>(this); }
  void Start() override {
    if (buildOnStart) Build();
  }

  // Builds every entry's queue (Start, or Setup for pools built on demand).
  void Build() {
    poolDictionary.clear();
    for (const auto& e : pools) {
      auto& q = poolDictionary[e.tag];
      for (int i = 0; i < e.size; ++i)
        if (Element* el = MakeCopy(e.template_)) q.push_back(el);
    }
  }

  Element* SpawnFromPool(Key key) {
    auto& q = poolDictionary[key];
    if (q.empty() || !q.front()) {
      if (!q.empty()) q.pop_front();  // a destroyed element is dropped, not handed out
      const TypedPoolEntry<Key>* match = nullptr;
      for (const auto& e : pools)
        if (e.tag == key) match = &e;  // the last matching entry wins
      if (!match) {
        Log::Error(TypeName<Self>() + ": no pool entry for key " + KeyText(key));
        return nullptr;
      }
      preb = match->template_;
      Element* el = MakeCopy(preb);
      if (!el) return nullptr;
      q.push_back(el);
    }
    Element* el = q.front().get();
    q.pop_front();
    ObjectOf(el)->SetActive(true);
    if constexpr (kTracksOut) notInQueue.push_back(el);
    return el;
  }

  void EnQueueObj(Key key, Element* el) {
    if (!el) return;
    poolDictionary[key].push_back(el);
    ObjectOf(el)->SetActive(false);
    if constexpr (kTracksOut) {
      auto it = std::find(notInQueue.begin(), notInQueue.end(), Ref<Element>(el));
      if (it != notInQueue.end()) notInQueue.erase(it);
    }
  }

  void EnQueueAll() requires kTracksOut {
    for (auto& r : notInQueue)
      if (Element* el = r.get()) {
        poolDictionary[static_cast<Self*>(this)->KeyOfReturned(el)].push_back(el);
        ObjectOf(el)->SetActive(false);
      }
    notInQueue.clear();
  }

 protected:
  bool buildOnStart = true;

 private:
  static GameObject* ObjectOf(Element* el) {
    if constexpr (std::is_same_v<Element, GameObject>)
      return el;
    else
      return el->gameObject();
  }
  Element* MakeCopy(const TemplateRef& t) {
    GameObject* go = Templates::Instantiate(t, transform());
    if (!go) return nullptr;
    go->SetActive(false);
    if constexpr (std::is_same_v<Element, GameObject>)
      return go;
    else if constexpr (std::is_same_v<Element, Transform>)
      return go->transform();
    else
      return go->GetComponent<Element>();
  }
  static std::string KeyText(Key k) {
    if constexpr (std::is_enum_v<Key>)
      return std::to_string(static_cast<int>(k));
    else
      return std::to_string(k);
  }
  static inline InstanceSlot<Self> ins_;
};

// Hit effects of the wave-defence mode.
class VFX_ObjectPooling : public TypedPool<VFX_ObjectPooling, int, GameObject, false> {};

// The coin burst `vfx_money` (key 0); everything out comes back under 0.
class VFXgold_ObjectPooling : public TypedPool<VFXgold_ObjectPooling, int, Transform, true> {
 public:
  int KeyOfReturned(Transform*) const { return 0; }
};

}  // namespace cf
