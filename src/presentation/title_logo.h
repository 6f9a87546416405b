// The game's face: an emblem (crossed swords on a gold-ringed shield over
// the brand blue) and the outlined title under it, built from UI sprites so
// the splash, the loading screen and the app icons (tools/icon_gen) are the
// same drawing at any size and the page ships no image for them.
#pragma once

#include "platform/object.h"
#include "platform/ui_builder.h"

namespace cf {

class RectTransform;

// The emblem in a square node of `l` (its width is the side). `fullBleed`
// fills the whole square with the background (maskable and Apple icons are
// cropped by the system); otherwise the background is a rounded square.
RectTransform* BuildGameEmblem(Transform* parent, const UiLayout& l, bool fullBleed = false);

// The title "CROWDFORGE" in gold with a dark rim, `fontSize` tall.
RectTransform* BuildTitleText(Transform* parent, const UiLayout& l, float fontSize);

// Emblem over title, as on the splash and loading screens.
RectTransform* BuildTitleLogo(Transform* parent, const UiLayout& l);

}  // namespace cf
