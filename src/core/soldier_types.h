// The small enumerations every normal-mode unit speaks: its type, the tag of
// its state, how it died on the road and the names of its animation
// triggers. Trigger names are the member names as text ("Idle2",
// "Victorycup"); the animation controllers in content/animations.json use
// exactly these.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace cf {

enum class SoldierType : int { Melee = 0, Range = 1 };

enum class SoldierState : int {
  Normal = 0,
  Run = 1,
  Merge = 2,
  Fight = 3,
  DieBattle = 4,
  DieRun = 5,
  Lock = 6,
  victory = 7
};

enum class SoldierDieType : int { Trap = 0, Fall = 1, Disappear = 2 };

enum class AnimationType : int {
  Idle = 0,
  Idle2,
  Idle3,
  Run,
  Run2,
  Run3,
  Attack,
  Victory,
  Victory1,
  Victory2,
  Victory3,
  Victory4,
  Victory5,
  Victory6,
  Victory7,
  Victory8,
  Victory9,
  Victorycup,
  Lose,
  Die,
  GetHitBack,
  GetHitFront
};

inline constexpr int kAnimationTypeCount = 22;

inline constexpr std::array<std::string_view, kAnimationTypeCount> kAnimationTypeNames = {
    "Idle",     "Idle2",      "Idle3",    "Run",      "Run2",       "Run3",       "Attack",   "Victory",
    "Victory1", "Victory2",   "Victory3", "Victory4", "Victory5",   "Victory6",   "Victory7", "Victory8",
    "Victory9", "Victorycup", "Lose",     "Die",      "GetHitBack", "GetHitFront"};

inline std::string_view AnimationName(AnimationType t) {
  int i = static_cast<int>(t);
  return i >= 0 && i < kAnimationTypeCount ? kAnimationTypeNames[i] : std::string_view{};
}
inline std::string_view AnimationName(int i) { return AnimationName(static_cast<AnimationType>(i)); }

inline std::string_view SoldierTypeName(SoldierType t) { return t == SoldierType::Range ? "Range" : "Melee"; }
inline std::optional<SoldierType> ParseSoldierType(std::string_view s) {
  if (s == "Melee") return SoldierType::Melee;
  if (s == "Range") return SoldierType::Range;
  return std::nullopt;
}

}  // namespace cf
