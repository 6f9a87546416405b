/*
 * Adapts UI properties to the generic tween engine by giving it a getter, a setter and an owning
 * object. Each function returns an empty handle for a null element. The lambdas hold a Ref instead
 * of the raw pointer and test it on each call, so a step that comes after the element is gone
 * reads a neutral value or writes nothing.
 */
#include "platform/ui_tween.h"

namespace cf {

TweenHandle DOFade(CanvasGroup* group, float alpha, float duration) {
  if (!group) return {};
  Ref<CanvasGroup> g(group);
  return DOFloat([g] { return g ? g->alpha : 0.0f; },
                 [g](float a) {
                   if (g) g->alpha = a;
                 },
                 alpha, duration, group->gameObject());
}

TweenHandle DOFade(Graphic* graphic, float alpha, float duration) {
  if (!graphic) return {};
  Ref<Graphic> g(graphic);
  // The five arguments select the engine's overload, not one of the three-argument functions here.
  return cf::DOFade([g] { return g ? g->color : Color::Clear(); },
                    [g](Color c) {
                      if (g) g->color = c;
                    },
                    alpha, duration, graphic->gameObject());
}

TweenHandle DOColor(Graphic* graphic, Color to, float duration) {
  if (!graphic) return {};
  Ref<Graphic> g(graphic);
  return cf::DOColor([g] { return g ? g->color : Color::Clear(); },
                     [g](Color c) {
                       if (g) g->color = c;
                     },
                     to, duration, graphic->gameObject());
}

TweenHandle DOFillAmount(Image* image, float to, float duration) {
  if (!image) return {};
  Ref<Image> i(image);
  // The start value is the clamped fill, so a fillAmount outside the range does not make the tween
  // start beyond what the clamp allows.
  return DOFloat([i] { return i ? i->clampedFillAmount() : 0.0f; },
                 [i](float f) {
                   if (i) i->fillAmount = f;
                 },
                 to, duration, image->gameObject());
}

TweenHandle DOAnchorPos(RectTransform* rect, Vec2 to, float duration) {
  if (!rect) return {};
  Ref<RectTransform> r(rect);
  // The 2D position travels as a Vec3 with z fixed at 0, and the setter drops z again.
  return DOVector3(
      [r] {
        return r ? Vec3{r->anchoredPosition.x, r->anchoredPosition.y, 0} : Vec3{};
      },
      [r](Vec3 v) {
        if (r) r->anchoredPosition = {v.x, v.y};
      },
      {to.x, to.y, 0}, duration, rect->gameObject());
}

TweenHandle DOValue(Slider* slider, float to, float duration) {
  if (!slider) return {};
  Ref<Slider> s(slider);
  return DOFloat([s] { return s ? s->value() : 0.0f; },
                 [s](float v) {
                   // Going through SetValue means each step is clamped and moves the visuals, and
                   // listeners hear of it when the value changes. With wholeNumbers, a step to 0.4
                   // is stored as 0 and one to 0.6 as 1.
                   if (s) s->SetValue(v);
                 },
                 to, duration, slider->gameObject());
}

TweenHandle DOTextInt(Text* text, int from, int to, float duration, std::function<std::string(int)> converter) {
  if (!text) return {};
  Ref<Text> t(text);
  // Takes no getter, because counting starts from the given number and not from what the text
  // shows.
  return cf::DOTextInt(
      [t](const std::string& s) {
        if (t) t->text = s;
      },
      from, to, duration, std::move(converter), text->gameObject());
}

}  // namespace cf
