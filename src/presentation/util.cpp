/*
 * Turns amounts into short text, projects points onto a canvas and starts counting texts.
 * WorldToCanvasCameraExpand projects with the main camera and leaves the scaling to
 * ScreenToCanvasExpand.
 */
#include "presentation/util.h"

#include "platform/camera.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui_text.h"
#include "platform/ui_tween.h"

namespace cf {

const char* TextColorName(TextColor c) {
  switch (c) {
    case TextColor::white:
      return "white";
    case TextColor::yellow:
      return "yellow";
    case TextColor::red:
      return "red";
  }
  return "white";
}

// Division drops the remainder: 1999999 gives 1999 K, and M begins only at 10000000, as 10 M.
// Negative numbers are printed whole.
std::string Util::LargeNumberConvert(int number, TextColor color) {
  auto suffixed = [&](int whole, const char* letter) {
    return std::to_string(whole) + " <color=" + TextColorName(color) + ">" + letter + "</color>";
  };
  if (number < 100000) return std::to_string(number);
  if (number < 10000000) return suffixed(number / 1000, "K");
  if (number < 1000000000) return suffixed(number / 1000000, "M");
  return suffixed(number / 1000000000, "B");
}

// The canvas grows on one side until it has the screen's shape, so one factor serves both axes.
// For a 1080 x 1920 base on a 1080 x 2400 screen the height becomes 2400, and the point (540,
// 1200) maps to (0, 0). Sizes of zero or less give (0, 0) and avoid dividing by zero.
Vec2 PositionConverter::ScreenToCanvasExpand(Vec2 s, Vec2 screen, float baseWidth, float baseHeight) {
  if (screen.x <= 0 || screen.y <= 0 || baseWidth <= 0 || baseHeight <= 0) return {0, 0};
  float a = screen.x / screen.y;
  float ref = baseWidth / baseHeight;
  if (a < ref) baseHeight = baseWidth / a;
  if (a > ref) baseWidth = a * baseHeight;
  return {s.x * baseWidth / screen.x - baseWidth / 2, s.y * baseWidth / screen.x - baseHeight / 2};
}

Vec2 PositionConverter::WorldToCanvasCameraExpand(Vec3 position, float baseWidth, float baseHeight) {
  Camera* cam = Camera::main();
  if (!cam) {
    Log::Error("Lỗi WorldToCanvasCameraExpand: no main camera");
    return {0, 0};
  }
  Vec3 s = cam->WorldToScreenPoint(position);
  return ScreenToCanvasExpand({s.x, s.y}, {float(Screen::width()), float(Screen::height())}, baseWidth, baseHeight);
}

TweenHandle TweenEx::TweenTextInt(Text* text, int initialValue, int finalValue, float duration,
                                  std::function<std::string(int)> convertor) {
  // Without a text there is nothing to count, and the caller gets an empty handle.
  if (!text) return {};
  return DOTextInt(text, initialValue, finalValue, duration, std::move(convertor));
}

}  // namespace cf
