/*
 * Fills in a Level's number and child references from its object's name and child nodes.
 */
#include "core/level.h"

#include "platform/log.h"

namespace cf {

void Level::SetLevelID() {
  const std::string& n = gameObject()->name;
  auto a = n.find('_');
  if (a == std::string::npos) return;
  auto b = n.find('_', a + 1);
  try {
    // For Level_12_b, a is 5 and b is 8, so two characters, 12, are read. A failure keeps the old
    // level.
    level = std::stoi(n.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
  } catch (const std::exception&) {
    Log::Error("Level.SetLevelID: no level number in the name " + n);
  }
}

void Level::GetTrapObject() {
  Transform* t = transform()->Find("Obstacles");
  trapParent = t ? t->gameObject() : nullptr;
}

void Level::GetSoldiersObject() {
  Transform* t = transform()->Find("Soldiers");
  soldiersParent = t ? t->gameObject() : nullptr;
}

}  // namespace cf
