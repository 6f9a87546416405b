// Singleton<T>: one shared instance per type, reached as T::ins().
//
// At creation (Awake) a copy registers itself unless a living instance
// already exists, in which case the newcomer destroys its whole object and
// the first one stays. An instance whose object was destroyed (with the
// previous scene, say) counts as unset. Asking ins() with none set logs
// "Lỗi null  '<T>' " (two blanks, as the game has always written it) and
// yields nullptr; callers must cope where the type is absent.
//
// The instance lives in the current World's game context, not in a process
// static: a fresh World (a test, a second app) has none until its own
// manager wakes.
//
// Derived managers that extend Awake call SingletonAwake() first and stop
// when it returns false (they are the duplicate on its way out).
#pragma once

#include "core/game_context.h"
#include "platform/log.h"
#include "platform/object.h"

namespace cf {

template <class T>
class Singleton : public Component {
 public:
  static T* ins() {
    T* p = instance_.get();
    if (!p) Log::Error(Format("Lỗi null  '{0}' ", {TypeName<T>()}));
    return p;
  }
  // The instance without the error log, for code that checks presence.
  static T* instanceOrNull() { return instance_.get(); }
  static bool exists() { return instance_.get() != nullptr; }

  void Awake() override { SingletonAwake(); }

 protected:
  bool SingletonAwake() {
    T* cur = instance_.get();
    if (cur && cur != this && !cur->gameObject()->destroyRequested()) {
      duplicate_ = true;
      Destroy(gameObject());
      return false;
    }
    instance_ = static_cast<T*>(this);
    return true;
  }
  bool isDuplicate() const { return duplicate_; }

 private:
  static inline InstanceSlot<T> instance_;  // in the current World's game context
  bool duplicate_ = false;
};

}  // namespace cf
