/*
 * Shows the main scene's gifts and soldier cards and pays the two gold gifts. Each gift fixes its
 * amount when its popup opens and later credits that same stored number, so the text and the
 * payment agree. Payment sets the paying flag and blocks input, credits the gold, then flies icons
 * whose callback lifts the block and closes the popup. The character popups only read the soldier
 * tables and the save: the card shows one level, and the roster reuses one set of rows for both
 * soldier types.
 */
#include "meta/gift_popups.h"

#include "combat/soldier_data.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "meta/meta_common.h"
#include "meta/mission_events.h"
#include "platform/event_bus.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "presentation/fly_reward.h"
#include "presentation/util.h"

namespace cf {

std::string SoldierIconSprite(SoldierType type) { return type == SoldierType::Range ? "Arrow" : "Star"; }

namespace {
// The sprite tells only the soldier type; the level shows through the tint, taken from the trim
// colour of its look. Alpha is forced to 1 so a see-through trim colour still gives a solid icon.
void DrawIcon(Image* img, SoldierType type, const SoldierStats& st) {
  if (!img) return;
  img->sprite = SoldierIconSprite(type);
  img->color = st.look.trim;
  img->color.a = 1;
}
}  // namespace

// --- offline gift -----------------------------------------------------------

void PopupOfflineEarning::Show() {
  PopupBase::Show();
  paying_ = false;
  GameSave* s = meta::Save();
  // Melee and ranged purchases count alike: 3 melee and 2 ranged bought with gold give 610 * 5 +
  // 400 = 3450. Without a save the count is 0 and the gift is 400.
  goldReward = GoldReward(s ? s->countBuyMeleeGold + s->countBuyRangerGold : 0);
  if (Text* t = txt_GoldReward.get()) t->text = Util::LargeNumberConvert(goldReward, TextColor::white);
}

// The tap only asks for the ad; paying_ is set once the ad grants, so a refused ad leaves the
// button usable.
void PopupOfflineEarning::Btn_GetIt() {
  if (paying_) return;
  Ref<PopupOfflineEarning> self(this);
  meta::RewardedAd(
      kAdScene, kAdButton,
      [self] {
        PopupOfflineEarning* p = self.get();
        // Time passes between the tap and the grant, so the state is tested again: the popup may
        // be destroyed, closed or already paying from an earlier request.
        if (!p || p->paying_ || !p->isShowing) return;
        p->paying_ = true;
        meta::BlockInput(true);
        meta::Credit(Currency::Gold, p->goldReward, "Offline_Earning");
        // Crediting the gold and reporting it to the missions are separate steps here; the credit
        // call is not relied on to do both.
        Publish(MissionEvents::GoldEarned(p->goldReward));
        meta::FlyGold(p->rewardSpawner.get(), 8, [self] {
          meta::BlockInput(false);
          if (self) self->Close();
        });
      },
      [] { Log::Info("Offline earning: the ad did not grant; the gift waits"); });
}

// --- extra coin -------------------------------------------------------------

void PopupExtraCoin::Show() {
  PopupBase::Show();
  paying_ = false;
  DataManager* dm = Game().data();
  // The gift equals the current price of one melee plus one ranged soldier, or 0 without a data
  // manager. It is stored, so a later price change does not alter what Btn_Collect pays.
  reward = dm ? dm->GetSoldierPrice(SoldierType::Melee) + dm->GetSoldierPrice(SoldierType::Range) : 0;
  if (Text* t = txt_Reward.get()) t->text = std::to_string(reward);
}

void PopupExtraCoin::HideHudOffer() { Publish(ExtraCoinCollected{}); }

// No ad is involved, so the flag is set at once and a second tap during the flight pays nothing.
void PopupExtraCoin::Btn_Collect() {
  if (paying_) return;
  paying_ = true;
  meta::Click();
  meta::BlockInput(true);
  meta::Credit(Currency::Gold, reward, "ExtraCoin");
  Ref<PopupExtraCoin> self(this);
  meta::FlyGold(rewardSpawner.get(), 8, [self] {
    meta::BlockInput(false);
    if (!self) return;
    self->HideHudOffer();
    self->Close();
  });
}

// Turning the gift down also withdraws the HUD's offer, just as collecting it does.
void PopupExtraCoin::Btn_Close() {
  HideHudOffer();
  Close();
}

// --- new character ----------------------------------------------------------

void PopupNewCharacter::Init(SoldierType t, int id) {
  type = t;
  level = id;
  soldierBase = Soldiers().Of(t).Stats(id);
  if (!soldierBase) Log::Error("PopupNewCharacter: no soldier of level " + std::to_string(id));
}

void PopupNewCharacter::Show() {
  PopupBase::Show();
  meta::AdsForOpen();
  // With no stats for the level, the icon, health and damage keep their previous contents, while
  // the title below is still written.
  if (const SoldierStats* st = soldierBase) {
    DrawIcon(icon.get(), type, *st);
    if (Text* t = hp.get()) t->text = Util::LargeNumberConvert(st->health, TextColor::white);
    if (Text* t = damage.get()) t->text = Util::LargeNumberConvert(st->damage, TextColor::white);
  }
  if (Text* t = txt_Title.get())
    t->text = std::string(type == SoldierType::Range ? "RANGED" : "MELEE") + " LEVEL " + std::to_string(level);
  meta::Sound(SoundEffect::NewCharacter);
}

void PopupNewCharacter::Close() {
  PopupBase::Close();
  meta::AdsForClose();
}

// --- the roster -------------------------------------------------------------

void CharacterStatUI::Init(bool unlocked, SoldierType type, const SoldierStats& data) {
  isUnlocked = unlocked;
  meta::Show(obj_Lock, !unlocked);
  meta::Show(obj_Unlock, unlocked);
  // DrawIcon sets the soldier's tint, so the grey for locked levels has to be applied after it.
  DrawIcon(iconLock.get(), type, data);
  if (Image* i = iconLock.get()) i->color = Color{0.35f, 0.35f, 0.38f, 1};  // locked levels are greyed
  DrawIcon(iconUnlock.get(), type, data);
  if (Text* t = hp.get()) t->text = Util::LargeNumberConvert(data.health, TextColor::white);
  if (Text* t = damage.get()) t->text = Util::LargeNumberConvert(data.damage, TextColor::white);
  if (Text* t = txt_Level.get()) t->text = "Lv." + std::to_string(data.level);
}

// Starts on the melee tab each time, whichever tab was open before.
void PopupAllCharacter::Show() {
  PopupBase::Show();
  currentSoldierType = SoldierType::Melee;
  UpdateButton();
  UpdateListCharacterStat();
  meta::AdsForOpen();
}

void PopupAllCharacter::Close() {
  meta::AdsForClose();
  PopupBase::Close();
}

void PopupAllCharacter::Btn_Melee() {
  currentSoldierType = SoldierType::Melee;
  UpdateButton();
  UpdateListCharacterStat();
  meta::Click();
}

void PopupAllCharacter::Btn_Range() {
  currentSoldierType = SoldierType::Range;
  UpdateButton();
  UpdateListCharacterStat();
  meta::Click();
}

void PopupAllCharacter::UpdateButton() {
  const bool melee = currentSoldierType == SoldierType::Melee;
  meta::Show(obj_MeleeEnable, melee);
  meta::Show(obj_MeleeDisable, !melee);
  meta::Show(obj_RangeEnable, !melee);
  meta::Show(obj_RangeDisable, melee);
}

// Rows are made on demand and kept. Switching to a type with fewer levels hides the surplus rows,
// and switching back fills them again without building new ones.
void PopupAllCharacter::UpdateListCharacterStat() {
  if (currentSoldierType != SoldierType::Melee && currentSoldierType != SoldierType::Range) {
    Log::Error("Khong ton tai loai soldier nay");
    return;
  }
  const SoldierData& table = Soldiers().Of(currentSoldierType);
  GameSave* s = meta::Save();
  // Each type has its own newest level in the save; without a save only level 1 counts as reached.
  const int newest = !s ? 1 : currentSoldierType == SoldierType::Melee ? s->newestMeleeId : s->newestRangeId;
  const int n = table.maxLevel();
  Transform* parent = contentTransform.get();
  // Stops early if the template yields no row, which would otherwise loop forever. A missing
  // parent or template leaves just the rows that already exist.
  while (int(listCharacterStat.size()) < n && parent && rowTemplate) {
    CharacterStatUI* row = rowTemplate(parent);
    if (!row) break;
    listCharacterStat.push_back(row);
  }
  shown_ = 0;
  for (std::size_t i = 0; i < listCharacterStat.size(); ++i) {
    CharacterStatUI* row = listCharacterStat[i].get();
    if (!row) continue;
    // Levels start at 1 while rows start at 0, so row i shows level i + 1. With newest at 3, rows
    // 0 to 2 are unlocked and row 3, level 4, is the first locked one.
    const SoldierStats* st = table.Stats(int(i) + 1);
    const bool show = int(i) < n && st;
    row->gameObject()->SetActive(show);
    if (!show) continue;
    row->Init(newest >= int(i) + 1, currentSoldierType, *st);
    ++shown_;
  }
  Log::Info("PopupAllCharacter: " + std::to_string(n) + " levels, newest " + std::to_string(newest) + ", " +
            std::to_string(listCharacterStat.size()) + " rows");
}

}  // namespace cf
