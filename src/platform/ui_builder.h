// A small builder so a screen reads as its layout: one builder function per
// screen, its layout numbers together at the top as UiLayout constants, and
// a call per element:
//
//   constexpr UiLayout kStart = UiLayout::At({0.5f, 0}, {0, 260}, {520, 170});
//   GameObject* canvas = ui::AddCanvas("canvasForm", 0);
//   ui::AddButton(canvas->transform(), "Btn_Start", kStart, {"RoundedRect", kGreen, "START"},
//                 [this] { Btn_Start(); });
//
// Every element gets a RectTransform; names are the game's names, so the
// driver and tests find them (`tap Btn_Start`).
#pragma once

#include <functional>
#include <string>

#include "platform/ui_canvas.h"
#include "platform/ui_text.h"
#include "platform/ui_widgets.h"

namespace cf {

struct UiLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{};
  Vec2 size{100.0f, 100.0f};

  // Anchored at one point of the parent (0..1), pivot on the same point.
  static constexpr UiLayout At(Vec2 anchor, Vec2 position, Vec2 size) {
    return {anchor, anchor, anchor, position, size};
  }
  static constexpr UiLayout Centre(Vec2 position, Vec2 size) { return At({0.5f, 0.5f}, position, size); }
  // Stretched over the parent, `inset` in from every edge.
  static constexpr UiLayout Fill(float inset = 0) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset}};
  }
  // A strip along the top or bottom edge, full width.
  static constexpr UiLayout Top(float height, float y = 0) { return {{0, 1}, {1, 1}, {0.5f, 1}, {0, -y}, {0, height}}; }
  static constexpr UiLayout Bottom(float height, float y = 0) {
    return {{0, 0}, {1, 0}, {0.5f, 0}, {0, y}, {0, height}};
  }
  void ApplyTo(RectTransform& rt) const;
};

struct ButtonStyle {
  std::string sprite = "RoundedRect";
  Color color = Color::White();
  std::string label;  // empty: no label
  float fontSize = 48.0f;
  Color labelColor = Color::White();
};

namespace ui {

// A root canvas (or a nested one under `parent`; a nested canvas with
// overrideSorting draws as its own layer).
GameObject* AddCanvas(std::string name, int sortingOrder, Transform* parent = nullptr, bool overrideSorting = false);
RectTransform* AddNode(Transform* parent, std::string name, const UiLayout& l);
Image* AddImage(Transform* parent, std::string name, const UiLayout& l, std::string sprite = "",
                Color color = Color::White());
Text* AddText(Transform* parent, std::string name, const UiLayout& l, std::string text, float fontSize = 40.0f,
              Color color = Color::White(), TextAlignment alignment = TextAlignment::MiddleCenter);
// The handler name defaults to the object name.
Button* AddButton(Transform* parent, std::string name, const UiLayout& l, const ButtonStyle& style,
                  std::function<void()> onClick, std::string handlerName = "");
// A box with a check mark child ("Checkmark") shown while on.
Toggle* AddToggle(Transform* parent, std::string name, const UiLayout& l, bool isOn,
                  std::function<void(bool)> onChanged = {});
// A track, a fill ("Fill") and, when interactable, a handle ("Handle").
Slider* AddSlider(Transform* parent, std::string name, const UiLayout& l, float minValue, float maxValue, float value,
                  bool interactable = true, Color fill = Color{0.3f, 0.8f, 0.3f, 1});
// A masked viewport with a "Content" child that stacks its rows top-down.
ScrollRect* AddScrollList(Transform* parent, std::string name, const UiLayout& l, float spacing = 0);
// A field with a "Text" child and a "Placeholder".
InputField* AddNumberInput(Transform* parent, std::string name, const UiLayout& l, std::string placeholder,
                           float fontSize = 40.0f);
CanvasGroup* AddGroup(GameObject* go, float alpha = 1.0f);
// A clear full-screen image that swallows every touch while active.
Image* AddBlocker(Transform* parent, std::string name);

}  // namespace ui
}  // namespace cf
