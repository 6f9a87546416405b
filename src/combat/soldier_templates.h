// The unit templates: one per type and level, built from the soldier table.
//
// A unit is a root with the SoldierBase (a Soldier for the player's side),
// its stats copied from the table, and the parts the battle and the renderer
// look for: the model (with the animation event receiver), the weapon, the
// two hands projectiles start from, the hit point and the two health bars.
#pragma once

#include "combat/soldier_base.h"
#include "combat/soldier_data.h"

namespace cf {

// Builds one unit under `parent`; enemies are plain SoldierBase units.
SoldierBase* BuildSoldierUnit(SoldierType type, const SoldierStats& stats, bool enemy, Transform* parent);
// Registers "Soldier_<Type>_Lv<N>" for every level of the table (player side).
void RegisterSoldierTemplates(const SoldierTable& table);
// Registers the pooled effect and projectile templates named by content/pools.json.
void RegisterBattleEffectTemplates();
// Adds the animator, collider, body and navigation agent of a unit.
void AttachUnitRuntime(SoldierBase& unit, const SoldierStats& stats);

}  // namespace cf
