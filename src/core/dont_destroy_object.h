// DontDestroyObject: marks its object as persistent when it is created, so
// the managers that live for the whole run survive every scene load.
#pragma once

#include "platform/object.h"

namespace cf {

class DontDestroyObject : public Component {
 public:
  void Awake() override { DontDestroyOnLoad(gameObject()); }
};

}  // namespace cf
