// The UI's kinds of tweens, each one line on top of the tween engine's
// generic values: group alpha, graphic colour and alpha, image fill, the
// anchored position, a slider's value and counting text. Every one is bound
// to the element's object, so it ends silently when the element is
// deactivated or destroyed (a popup closed mid-fade leaves nothing behind).
#pragma once

#include <functional>
#include <string>

#include "platform/tween.h"
#include "platform/ui_canvas.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace cf {

TweenHandle DOFade(CanvasGroup* group, float alpha, float duration);
TweenHandle DOFade(Graphic* graphic, float alpha, float duration);
TweenHandle DOColor(Graphic* graphic, Color to, float duration);
TweenHandle DOFillAmount(Image* image, float to, float duration);
TweenHandle DOAnchorPos(RectTransform* rect, Vec2 to, float duration);
TweenHandle DOValue(Slider* slider, float to, float duration);
// Writes converter(value) (plain decimal without one) into the text each step.
TweenHandle DOTextInt(Text* text, int from, int to, float duration, std::function<std::string(int)> converter = {});

}  // namespace cf
