// Small helpers for what the screens show: the short number form of every
// amount, an in-place shuffle, a world point as a canvas position and a
// counting text.
//
// LargeNumberConvert keeps numbers below 100000 whole (a balance of 99999 is
// still read digit by digit) and shortens larger ones to K, M or B with the
// letter in a colour the markup of our text renderer understands.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"
#include "platform/tween.h"

namespace cf {

class Text;

enum class TextColor : int { white = 0, yellow = 1, red = 2 };

const char* TextColorName(TextColor c);

class Util {
 public:
  static std::string LargeNumberConvert(int number, TextColor color);
  // Fisher–Yates from the end with the game's one shared generator.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    for (std::size_t k = list.size(); k >= 2; --k) {
      int j = Random::Range(0, int(k));
      std::swap(list[std::size_t(j)], list[k - 1]);
    }
  }
};

class PositionConverter {
 public:
  // The main camera's view of `position` on a reference canvas of
  // baseWidth x baseHeight expanded to the screen's shape, relative to the
  // canvas centre. (0, 0) with a logged error when there is no main camera.
  static Vec2 WorldToCanvasCameraExpand(Vec3 position, float baseWidth, float baseHeight);
  // The same from a screen point, for callers that already projected it.
  static Vec2 ScreenToCanvasExpand(Vec2 screenPoint, Vec2 screenSize, float baseWidth, float baseHeight);
};

class TweenEx {
 public:
  static TweenHandle TweenTextInt(Text* text, int initialValue, int finalValue, float duration,
                                  std::function<std::string(int)> convertor = {});
};

}  // namespace cf
