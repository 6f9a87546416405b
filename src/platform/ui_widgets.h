// The interactive elements: buttons, toggles, sliders, the vertical scroll
// list and the number input.
//
// Every element honours its own `interactable` and the canvas groups above
// it; a non-interactable element still swallows the touch that lands on it
// (a greyed-out button does not let the board behind it react). Buttons
// carry the name of the handler they call, so scripts and tests can say
// `tap Btn_BuyMelee`. The press scale is a short timed scale in real time,
// applied on top of whatever scale the button had and restored exactly.
//
// The number input reads the desktop keyboard through Input (typed text,
// Backspace, Enter); a backend with its own text entry (the web page's
// input) installs a platform editor that is opened on focus and reports the
// text back, which is filtered the same way.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_input.h"
#include "platform/ui_text.h"

namespace cf {

template <class... A>
class UiEvent {
 public:
  using Listener = std::function<void(A...)>;
  void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }
  // A listener may add or remove listeners while it runs.
  void Invoke(A... a) const {
    auto copy = listeners_;
    for (auto& l : copy)
      if (l) l(a...);
  }

 private:
  std::vector<Listener> listeners_;
};

class Selectable : public UiBehaviour {
 public:
  bool interactable = true;
  bool TakesPress() const override { return true; }
  bool IsInteractable() const override;
};

class Button : public Selectable {
 public:
  // The game's name of what the button does ("Btn_Start", "ClaimButton").
  std::string handlerName;
  UiEvent<> onClick;
  float pressedScale = 0.92f;
  float pressSeconds = 0.08f;
  // A click is felt as a short buzz (where the device and the player allow it).
  static constexpr int kTapVibrationMs = 12;

  bool pressed() const { return pressed_; }
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override { pressed_ = false; }
  void OnPointerCancel() override { pressed_ = false; }
  void OnPointerClick(const PointerEventData&) override;
  void Update() override;
  void OnDisable() override;

 private:
  void ApplyScale(float f);
  bool pressed_ = false;
  float factor_ = 1.0f;
  Vec3 baseScale_{1, 1, 1};
  bool scaling_ = false;
};

class Toggle : public Selectable {
 public:
  UiEvent<bool> onValueChanged;
  // Shown while on (the check mark).
  Ref<GameObject> graphic;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(const PointerEventData&) override;
  void Awake() override { SetIsOnWithoutNotify(isOn_); }

 private:
  bool isOn_ = false;
};

class Slider : public Selectable {
 public:
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  UiEvent<float> onValueChanged;
  Ref<RectTransform> fillRect;    // stretched from the left to the value
  Ref<RectTransform> handleRect;  // placed at the value

  float value() const { return value_; }
  float normalizedValue() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

  bool TakesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override { FollowPointer(e); }
  void OnDrag(const PointerEventData& e) override { FollowPointer(e); }
  void Awake() override { UpdateVisuals(); }

 private:
  void FollowPointer(const PointerEventData& e);
  void UpdateVisuals();
  bool Set(float v, bool notify);
  float value_ = 0;
};

// A vertical scroll list: `content` (top-anchored, usually with a
// VerticalLayout) moves inside `viewport` (this element unless set).
// Position 1 is the top of the content, 0 its bottom; content that fits
// reads 1 and does not move. A flick keeps the content gliding, slowing to
// `decelerationRate` of its speed per second (real time) and stopping at
// either end; a finger held still before release leaves no glide.
class ScrollRect : public UiBehaviour {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  UiEvent<float> onValueChanged;
  bool inertia = true;
  float decelerationRate = 0.135f;

  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float p);
  // How far the content can move (0 when it fits).
  float scrollRange() const;

  float velocity() const { return velocity_; }  // content units per second, up

  bool TakesDrag() const override { return true; }
  void OnBeginDrag(const PointerEventData&) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData&) override { dragging_ = false; }
  void Update() override;
  void OnDisable() override {
    velocity_ = 0;
    dragging_ = false;
  }

 private:
  RectTransform* View() const;
  // Moves the content by dy, clamped; false when it hit an end.
  bool MoveBy(float dy);
  float velocity_ = 0;
  bool dragging_ = false;
  bool movedThisFrame_ = false;
};

class InputField : public Selectable {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber };
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // 0: no limit (code points)
  Ref<Text> textComponent;
  Ref<GameObject> placeholder;  // shown while the text is empty
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Filtered like typed text; notifies on change.
  void SetText(const std::string& t);
  // The text as a whole number; nullopt when it is empty, just "-", or out
  // of range (a debug field typed half-way must not jump to level 0).
  std::optional<int> intValue() const;
  bool isFocused() const { return focused_; }

  // A backend with its own text entry opens it here; it reports back
  // through ReceivePlatformText.
  using PlatformEditor = std::function<void(InputField&)>;
  static void SetPlatformEditor(PlatformEditor e);
  void ReceivePlatformText(const std::string& t, bool done);

  void OnPointerClick(const PointerEventData&) override;
  void OnSelect() override;
  void OnDeselect() override;
  void Update() override;
  void Awake() override { RefreshText(); }

 private:
  std::string Filter(const std::string& current, const std::string& typed) const;
  void RefreshText();
  std::string text_;
  bool focused_ = false;
};

}  // namespace cf
