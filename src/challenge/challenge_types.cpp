/*
 * Converts the mode's enums to their spelled names and back. Each table is indexed by the enum's
 * integer value, so its order must follow the enum declaration; parsing scans the same table,
 * which keeps both directions in agreement.
 */
#include "challenge/challenge_types.h"

#include <array>

namespace cf {
namespace {
constexpr std::array<std::string_view, 6> kAnim = {"idle", "attack", "die", "run", "win", "getHit"};
constexpr std::array<std::string_view, kBossKindCount> kBoss = {"banXa1", "banXa2", "tank", "hoiMau", "trieuHoi"};
constexpr std::array<std::string_view, kEnemyTypeCount> kEnemy = {"enemy1", "enemy2",  "enemy3",  "enemy4",
                                                                  "enemy5", "enemy6",  "enemy7",  "enemy8",
                                                                  "enemy9", "enemy10", "enemy11", "enemy12"};
constexpr std::array<std::string_view, 3> kGift = {"gold", "snow", "spaceStone"};
}  // namespace

// No range check: the value must be one of the enum's own.
std::string_view AnimName(Anim a) { return kAnim[std::size_t(a)]; }
// none is -1 and would index before the table, so it is answered first.
std::string_view BossIdName(BossId b) { return b == BossId::none ? "none" : kBoss[std::size_t(b)]; }
std::string_view EnemyTypeName(EnemyType e) { return kEnemy[std::size_t(e)]; }
std::string_view TypeGiftName(TypeGift t) { return kGift[std::size_t(t)]; }

// Matching is exact and case-sensitive; an unknown name gives nullopt, which differs from a parsed
// "none".
std::optional<BossId> ParseBossId(std::string_view s) {
  if (s == "none") return BossId::none;
  for (std::size_t i = 0; i < kBoss.size(); ++i)
    if (kBoss[i] == s) return BossId(int(i));
  return std::nullopt;
}
std::optional<EnemyType> ParseEnemyType(std::string_view s) {
  for (std::size_t i = 0; i < kEnemy.size(); ++i)
    if (kEnemy[i] == s) return EnemyType(int(i));
  return std::nullopt;
}
std::optional<TypeGift> ParseTypeGift(std::string_view s) {
  for (std::size_t i = 0; i < kGift.size(); ++i)
    if (kGift[i] == s) return TypeGift(int(i));
  return std::nullopt;
}

}  // namespace cf
