// The small shared vocabulary of the wave-defence mode: the kinds of normal
// enemy and of boss (both also pool keys), the mark an enemy may carry, the
// kinds of gift, the animation names the units ask for, and the state
// interface both the shooters and the enemies run.
//
// The names are the mode's own (`banXa1`, `hoiMau`, `trieuHoi`), lower case
// where the data writes them so; content and the driver spell them the same
// way through the Name/Parse pairs below.
#pragma once

#include <optional>
#include <string_view>

namespace cf {

enum class EnemyType : int {
  enemy1 = 0,
  enemy2,
  enemy3,
  enemy4,
  enemy5,
  enemy6,
  enemy7,
  enemy8,
  enemy9,
  enemy10,
  enemy11,
  enemy12
};
inline constexpr int kEnemyTypeCount = 12;

enum class BossId : int { none = -1, banXa1 = 0, banXa2 = 1, tank = 2, hoiMau = 3, trieuHoi = 4 };
inline constexpr int kBossKindCount = 5;

enum class HasSpecial : int { none = 0, key = 1, chest = 2 };
enum class TypeGift : int { gold = 0, snow = 1, spaceStone = 2 };
enum class StateEnemy : int { idle = 0, run = 1, attack = 2, die = 3 };

// Animation requests; the name of each is the trigger and the state it selects.
enum class Anim : int { idle = 0, attack = 1, die = 2, run = 3, win = 4, getHit = 5 };

std::string_view AnimName(Anim a);
std::string_view BossIdName(BossId b);
std::string_view EnemyTypeName(EnemyType e);
std::string_view TypeGiftName(TypeGift t);
std::optional<BossId> ParseBossId(std::string_view s);
std::optional<EnemyType> ParseEnemyType(std::string_view s);
std::optional<TypeGift> ParseTypeGift(std::string_view s);

inline constexpr int kLaneCount = 5;

// The state interface of the mode's units: a change runs exit, switch, enter.
template <class T>
class IState {
 public:
  virtual ~IState() = default;
  virtual void OnEnter(T& t) = 0;
  virtual void OnExecute(T& /*t*/) {}
  virtual void OnExit(T& /*t*/) {}
};

}  // namespace cf
