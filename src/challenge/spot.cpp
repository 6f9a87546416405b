/*
 * Fills a frontline slot: SetSoldier moves the shooter there, gives it the lane and starts its
 * search for enemies.
 */
#include "challenge/spot.h"

#include "challenge/booster_manager.h"
#include "challenge/soldier_challenge.h"

namespace cf {

void Spot::SetSoldier(Soldier_challenge* newSoldier, SoldierType soldierType) {
  soldier = newSoldier;
  // Passing null empties the slot and leaves the previous shooter untouched.
  if (!newSoldier) return;
  newSoldier->transform()->SetPosition(transform()->position());
  newSoldier->laneIndex = id;
  newSoldier->soldierType = soldierType;
  newSoldier->ChangeState(newSoldier->soldier_findEnemyState.get());
  if (GameObject* fx = newSoldier->fx_PowerUp.get(); fx && BoosterManager::AtkFactor() > 1.1f) fx->SetActive(true);
}

}  // namespace cf
