// TransPos: a cell's anchor on the arena, with its two markers — the green
// border shown while a dragged soldier would land here, and the hint shown
// while the soldier on this cell has a merge partner.
#pragma once

#include "platform/object.h"

namespace cf {

class TransPos : public Component {
 public:
  Ref<GameObject> GreenBorder;
  Ref<GameObject> fx_CanMerge;
};

}  // namespace cf
