/*
 * Implements the behaviour of the interactive elements. Pointer handlers change an element's
 * state, and the per-frame Update of buttons, scroll lists and input fields carries on what takes
 * time: the press scale, the glide and typing. Value changes store the new state and refresh the
 * visuals before listeners run, so a listener reads the element as it now is.
 */
#include "platform/ui_widgets.h"

#include <charconv>
#include <cmath>

#include "platform/device.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/time.h"

namespace cf {

bool Selectable::IsInteractable() const {
  // The qualified base call adds the inherited check; unqualified, it would call this override
  // again without end.
  return interactable && enabled() && gameObject()->activeInHierarchy() && UiBehaviour::IsInteractable();
}

// ----- Button ----------------------------------------------------------------

void Button::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  // The resting scale is taken only when no animation is running. A second press during the
  // release would otherwise record a shrunken scale, and the button would get smaller with each
  // quick tap.
  if (!scaling_) {
    baseScale_ = transform()->localScale();
    factor_ = 1.0f;
    scaling_ = true;
  }
  pressed_ = true;
}

void Button::OnPointerClick(const PointerEventData&) {
  // Checked again because the button may have been disabled between press and release.
  if (!IsInteractable()) return;
  Haptics::Vibrate(kTapVibrationMs);
  onClick.Invoke();
}

void Button::ApplyScale(float f) { transform()->SetLocalScale(baseScale_ * f); }

void Button::Update() {
  if (!scaling_) return;
  float target = pressed_ ? pressedScale : 1.0f;
  // Speed that covers the whole change in pressSeconds: 0.08 / 0.08 gives 1 per second with the
  // defaults, so a 0.016 s frame moves the factor from 1 to 0.984. A zero duration gets a rate so
  // large that it practically jumps.
  float rate = pressSeconds > 0 ? std::fabs(1.0f - pressedScale) / pressSeconds : 1e9f;
  float step = rate * Time::unscaledDeltaTime();
  // min and max stop the step at the target itself, which is why the exact comparison with 1.0f
  // below is reached.
  factor_ = factor_ < target ? std::min(target, factor_ + step) : std::max(target, factor_ - step);
  if (!pressed_ && factor_ == 1.0f) {
    transform()->SetLocalScale(baseScale_);
    scaling_ = false;
    return;
  }
  ApplyScale(factor_);
}

// Ends the animation at once, so a button disabled while pressed comes back at its resting scale.
void Button::OnDisable() {
  pressed_ = false;
  if (scaling_) transform()->SetLocalScale(baseScale_);
  scaling_ = false;
  factor_ = 1.0f;
}

// ----- Toggle ----------------------------------------------------------------

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  if (GameObject* g = graphic.get()) g->SetActive(on);
}

void Toggle::SetIsOn(bool on) {
  // Compared before the setter overwrites isOn_. The graphic is set even without a change, which
  // brings it back in step.
  bool changed = on != isOn_;
  SetIsOnWithoutNotify(on);
  if (changed) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

// ----- Slider ----------------------------------------------------------------

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  return Clamp01((value_ - minValue) / (maxValue - minValue));
}

bool Slider::Set(float v, bool notify) {
  // NaN would pass through the clamp and, being unequal to itself, count as a change every time.
  if (std::isnan(v)) return false;
  // std::clamp requires lo <= hi, so the bounds are ordered first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(v);
  return changed;
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// Moves anchors, not sizes, so the parts keep following the slider's width when it is resized.
void Slider::UpdateVisuals() {
  float n = normalizedValue();
  if (RectTransform* f = fillRect.get()) {
    f->anchorMin.x = 0;
    f->anchorMax.x = n;
  }
  if (RectTransform* h = handleRect.get()) h->anchorMin.x = h->anchorMax.x = n;
}

void Slider::FollowPointer(const PointerEventData& e) {
  if (!IsInteractable()) return;
  RectTransform* rt = GetComponent<RectTransform>();
  Vec2 local;
  if (!rt || !rt->CanvasToLocal(e.position, local) || rt->rect().width <= 0) return;
  // rect().x is the left edge in local space: with x = -100 and width 200, a touch at 50 gives 150
  // / 200 = 0.75.
  SetNormalizedValue(Clamp01((local.x - rt->rect().x) / rt->rect().width));
}

// ----- ScrollRect ------------------------------------------------------------

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

float ScrollRect::scrollRange() const {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return 0.0f;
  return std::max(0.0f, c->size().y - v->size().y);
}

float ScrollRect::verticalNormalizedPosition() const {
  float range = scrollRange();
  RectTransform* c = content.get();
  if (range <= 0 || !c) return 1.0f;
  // A growing y moves the content up and shows what is lower down. With content 900 high in a view
  // of 600 the range is 300, so y = 75 reads 1 - 0.25 = 0.75.
  return 1.0f - Clamp01(c->anchoredPosition.y / range);
}

void ScrollRect::SetVerticalNormalizedPosition(float p) {
  RectTransform* c = content.get();
  if (!c || std::isnan(p)) return;
  float before = verticalNormalizedPosition();
  c->anchoredPosition.y = (1.0f - Clamp01(p)) * scrollRange();
  // Read back the same way as before, so content that fits reads 1 both times and raises no event.
  float after = verticalNormalizedPosition();
  if (after != before) onValueChanged.Invoke(after);
}

bool ScrollRect::MoveBy(float dy) {
  RectTransform* c = content.get();
  if (!c) return false;
  float before = verticalNormalizedPosition();
  float want = c->anchoredPosition.y + dy;
  float y = std::clamp(want, 0.0f, scrollRange());
  c->anchoredPosition.y = y;
  float after = verticalNormalizedPosition();
  if (after != before) onValueChanged.Invoke(after);
  // The clamp returns an unchanged value exactly, so equality means no end was hit.
  return y == want;
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
  dragging_ = true;
  velocity_ = 0;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!content.get() || !IsInteractable()) return;
  float s = View()->transform()->lossyScale().y;
  if (std::fabs(s) < 1e-6f) return;
  // Converts the pointer's movement into content units: 30 at a scale of 1.5 moves the content by
  // 20.
  float dy = e.delta.y / s;
  MoveBy(dy);
  float dt = Time::unscaledDeltaTime();
  // Averages the old speed with this event's, so one uneven frame does not decide the flick: from
  // rest, 20 units in 0.02 s is 1000 per second and stores 500.
  if (dt > 0) velocity_ = Lerp(velocity_, dy / dt, 0.5f);
  movedThisFrame_ = true;
}

void ScrollRect::Update() {
  if (dragging_) {
    if (!movedThisFrame_) velocity_ = 0;  // held still: a release now is no flick
    movedThisFrame_ = false;
    return;
  }
  if (!inertia || std::fabs(velocity_) < 1.0f) {
    velocity_ = 0;
    return;
  }
  float dt = Time::unscaledDeltaTime();
  if (!MoveBy(velocity_ * dt)) velocity_ = 0;
  // Raising the rate to dt makes the slowdown independent of frame rate: two steps of 0.5 s
  // multiply to the same factor as one of 1 s.
  velocity_ *= std::pow(decelerationRate, dt);
}

// ----- InputField ------------------------------------------------------------

namespace {
// One editor shared by all fields. It starts as an empty function, which tests false until one is
// installed.
InputField::PlatformEditor& Editor() {
  static InputField::PlatformEditor e;
  return e;
}
}  // namespace

void InputField::SetPlatformEditor(PlatformEditor e) { Editor() = std::move(e); }

// Takes current as already accepted and judges each typed character against the text built so far.
// For a decimal field, "1." plus "2.5" becomes "1.25", because the second point is refused.
std::string InputField::Filter(const std::string& current, const std::string& typed) const {
  std::u32string cur = DecodeUtf8(current);
  for (char32_t c : DecodeUtf8(typed)) {
    if (characterLimit > 0 && int(cur.size()) >= characterLimit) break;
    bool digit = c >= U'0' && c <= U'9';
    bool ok = false;
    switch (contentType) {
      case ContentType::Standard:
        ok = c >= 0x20 && c != 0x7F && c != 0xFFFD;
        break;
      case ContentType::IntegerNumber:
        ok = digit || (c == U'-' && cur.empty());
        break;
      case ContentType::DecimalNumber:
        ok = digit || (c == U'-' && cur.empty()) || (c == U'.' && cur.find(U'.') == std::u32string::npos);
        break;
    }
    if (ok) cur.push_back(c);
  }
  std::string out;
  out += EncodeUtf8(cur);
  return out;
}

void InputField::RefreshText() {
  if (Text* t = textComponent.get()) t->text = text_;
  if (GameObject* p = placeholder.get()) p->SetActive(text_.empty());
}

void InputField::SetText(const std::string& t) {
  std::string f = Filter("", t);
  if (f == text_) return;
  text_ = f;
  RefreshText();
  onValueChanged.Invoke(text_);
}

std::optional<int> InputField::intValue() const {
  int v = 0;
  const char* b = text_.data();
  const char* e = b + text_.size();
  auto [end, ec] = std::from_chars(b, e, v);
  // The end test refuses partly numeric text such as "1.5", where parsing stops after the 1.
  if (ec != std::errc() || end != e || text_.empty()) return std::nullopt;
  return v;
}

void InputField::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) world().GetSystem<UiSystem>().Select(this);
}

void InputField::OnSelect() {
  focused_ = true;
  if (Editor()) Editor()(*this);
}

void InputField::OnDeselect() {
  // Makes onEndEdit fire once for each time the field had focus.
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::ReceivePlatformText(const std::string& t, bool done) {
  // The text is stored before the focus is given up, so onEndEdit reports the final text.
  SetText(t);
  if (done && focused_) world().GetSystem<UiSystem>().Select(nullptr);
}

void InputField::Update() {
  if (!focused_) return;
  // Typing and Backspace work on a copy, so a frame with both raises at most one change event.
  std::string next = text_;
  if (const char* typed = Input::inputString(); typed && *typed) next = Filter(next, typed);
  if (Input::GetKeyDown(Key::Backspace) && !next.empty()) {
    // Decoded first so that Backspace removes a whole code point, not one byte of it.
    std::u32string u = DecodeUtf8(next);
    u.pop_back();
    next.clear();
    next += EncodeUtf8(u);
  }
  if (next != text_) {
    text_ = next;
    RefreshText();
    onValueChanged.Invoke(text_);
  }
  // Comes last so that characters typed in the same frame are included. Escape ends editing too
  // and keeps the text.
  if (Input::GetKeyDown(Key::Enter) || Input::GetKeyDown(Key::Escape)) world().GetSystem<UiSystem>().Select(nullptr);
}

}  // namespace cf
