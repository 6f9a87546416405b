// ObjectPool<T>: a stack of idle elements for plain (non-scene) objects.
//
// Get pops an idle element or makes a new one; Release pushes it back. The
// pool owns every element it ever made, so handing out raw pointers is safe
// for the pool's life. Releasing the element that is already on top is the
// one double release it can see cheaply; it says so and pushes anyway, as
// the game has always done (the element then comes out twice).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/log.h"

namespace cf {

template <class T>
class ObjectPool {
 public:
  using Action = std::function<void(T*)>;
  explicit ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
      : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

  int countAll() const { return countAll_; }
  int countInactive() const { return static_cast<int>(m_Stack.size()); }
  int countActive() const { return countAll_ - countInactive(); }

  T* Get() {
    T* element;
    if (m_Stack.empty()) {
      owned_.push_back(std::make_unique<T>());
      element = owned_.back().get();
      ++countAll_;
    } else {
      element = m_Stack.back();
      m_Stack.pop_back();
    }
    if (m_ActionOnGet) m_ActionOnGet(element);
    return element;
  }

  void Release(T* element) {
    if (!m_Stack.empty() && m_Stack.back() == element)
      Log::Error("Internal error. Trying to destroy object that is already released to pool.");
    if (m_ActionOnRelease) m_ActionOnRelease(element);
    m_Stack.push_back(element);
  }

 private:
  std::vector<T*> m_Stack;
  Action m_ActionOnGet, m_ActionOnRelease;
  std::vector<std::unique_ptr<T>> owned_;
  int countAll_ = 0;
};

}  // namespace cf
