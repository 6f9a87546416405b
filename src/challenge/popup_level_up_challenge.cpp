/*
 * Runs the choice of an upgrade at a level-up, and the pause popup that lists what was chosen.
 * Open freezes the battle and ChooseRandomUpdate lays out the offers that ShuffleArrayInt drew. A
 * press goes through Choose to ApplyUpgrade, which changes ModeGameManager, the wall or a shooter,
 * and then to MoveOff, which either offers the next owed level-up or closes. An upgrade is known
 * everywhere by its number, 0 to 9, where 6 and above cost an advertisement. The time scale is
 * zero meanwhile, so tweens and waits here must run in real time.
 */
#include "challenge/popup_level_up_challenge.h"

#include <algorithm>
#include <cstdio>

#include "challenge/challenge_ads.h"
#include "challenge/challenge_save.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "challenge/soldier_challenge.h"
#include "challenge/spot.h"
#include "challenge/wall.h"
#include "core/level_record.h"
#include "platform/effects.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/ui_tween.h"
#include "presentation/palette.h"
#include "presentation/sound_manager.h"

namespace cf {
namespace {

using namespace palette;

constexpr Color kPanel{0.10f, 0.14f, 0.28f, 0.95f};
constexpr Color kShade{0, 0, 0, 0.55f};
// The panel stays above the bottom medium rectangle ad (the lower 790 units).
constexpr UiLayout kPanelLayout = UiLayout::At({0.5f, 1}, {0, -60}, {940, 1060});
constexpr UiLayout kTitle = UiLayout::At({0.5f, 1}, {0, -40}, {860, 130});
// Heights of the three offers from the panel's centre. They are 235 apart and an offer is 210
// high, which leaves a gap of 25.
constexpr float kSlotY[3] = {190, -45, -280};
constexpr Vec2 kOfferSize{820, 210};
constexpr UiLayout kOfferName = UiLayout::At({0, 0.5f}, {40, 30}, {560, 80});
constexpr UiLayout kOfferStat = UiLayout::At({0, 0.5f}, {40, -45}, {560, 70});
constexpr UiLayout kOfferAd = UiLayout::At({1, 0.5f}, {-40, 0}, {130, 130});

bool Has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
void Remove(std::vector<int>& v, int x) { v.erase(std::remove(v.begin(), v.end(), x), v.end()); }

// Swaps each element with one at a random index of the whole list; the upper bound of the range is
// exclusive. An empty list never enters the loop.
void Shuffle(std::vector<int>& v) {
  const int n = int(v.size());
  for (int i = 0; i < n; ++i) std::swap(v[std::size_t(i)], v[std::size_t(Random::Range(0, n))]);
}

// Collects the shooters standing on the frontline, skipping empty spots. Without a battle manager
// the list is empty, which callers must allow for.
std::vector<Soldier_challenge*> Shooters() {
  std::vector<Soldier_challenge*> out;
  if (IngameManager_challenge* m = IngameManager_challenge::ins())
    for (auto& sp : m->frontline)
      if (Spot* s = sp.get())
        if (Soldier_challenge* so = s->soldier.get()) out.push_back(so);
  return out;
}

void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* x = t.get()) x->text = s;
}

}  // namespace

std::string PlainNumber(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", double(v));
  return buf;
}

// The position in this table is the upgrade's number, the same one ApplyUpgrade switches on, so
// the order must not change alone. A number outside the table gives an empty name.
const char* Popup_levelUpChallenge::HandlerName(int n) {
  static const char* kNames[kUpgradeCount] = {
      "btn_updateDamage",       "btn_updateGold",   "btn_updateAtkSpeed",    "btn_Update_RateCrit",
      "btn_Update_DoubleShot",  "btn_updatWall",    "btn_Update_KillOneHit", "btn_Update_SpaceStone",
      "btn_Update_BestSoldier", "btn_LevelUpFaster"};
  return n >= 0 && n < kUpgradeCount ? kNames[n] : "";
}

// Refills both pools for a new run. ApplyUpgrade and Open take numbers out as upgrades run out,
// and nothing else here puts them back.
void Popup_levelUpChallenge::ActiveSetup() {
  countUpdateSpaceStone = countUpdateOneHit = countDoubleShot = 0;
  randomArrayInt = {0, 1, 2, 3, 4, 5};
  randomArrayInt_ads = {6, 7, 8, 9};
}

void Popup_levelUpChallenge::ShowStats() {
  ModeGameManager* m = ModeGameManager::ins();
  if (!m) return;
  SetText(txt_atkStat, "+" + PlainNumber(m->percentUpdateDame) + "%");
  SetText(txt_goldStat, "+" + PlainNumber(m->percentUpdateGold) + "%");
  SetText(txt_atkSpeedStat, "+" + PlainNumber(m->percentUpdateAtkSpeed) + "%");
  SetText(txt_critStat, "+" + PlainNumber(m->rateCrit) + "%");
  SetText(txt_onehitStat, "+" + PlainNumber(m->rateKillOneHit) + "%");
  // Shows the interval the stone would have after this pick, not the step: from 10 the text is
  // "per 8.5s". The 1.5 must match the step in ApplyUpgrade.
  SetText(txt_spaceStoneStat, "per " + PlainNumber(m->timeBetween2SpaceStone_base - 1.5f) + "s");
  SetText(txt_levelUpFasterStat, PlainNumber(m->reduceLevelUp) + "%");
}

void Popup_levelUpChallenge::Open() {
  // Owed level-ups while it is open are taken one after the other.
  if (isShowing && gameObject()->activeSelf()) return;
  ModeGameManager* m = ModeGameManager::ins();
  if (m) m->canCountCapping = false;
  ChallengeShowMrec();
  Show();
  bool belowTop = false;
  // With no shooter below id 9 left, the upgrade of the best shooter has no target and leaves the
  // pool. An empty frontline counts the same way.
  for (Soldier_challenge* s : Shooters()) belowTop = belowTop || s->id < 9;
  if (!belowTop) Remove(randomArrayInt_ads, 8);
  ShowStats();
  for (int i = 0; i < kUpgradeCount; ++i) SetText(nameUpdateButtons[std::size_t(i)], updateNames[std::size_t(i)]);
  Time::SetTimeScale(0);
  ChooseRandomUpdate();
}

// Time runs again before the base class closes the popup. The flag is cleared as well, since Open
// returns early while it is set and the object is active.
void Popup_levelUpChallenge::Close() {
  Time::SetTimeScale(1);
  isShowing = false;
  PopupBase::Close();
}

void Popup_levelUpChallenge::ShuffleArrayInt() {
  Shuffle(randomArrayInt);
  Shuffle(randomArrayInt_ads);
  choosedIndex.clear();
  const Wall* w = Wall::ins();
  // The draw comes last in the condition, so a random number is used only when the wall is at 40%
  // or less; then one time in three the repair is forced in.
  const bool lowWall = w && w->health <= 0.4f * w->maxHealth && Random::Range(0, 3) == 0;
  const ModeGameManager* m = ModeGameManager::ins();
  // Upgrades already taken in this run. MoveOff raises the number after a pick, so offers with and
  // without an advertisement alternate.
  const int picks = m ? m->countUpdateStateGame : 0;
  std::vector<int> offers;
  // The first two offers are free ones. The third is an advertisement offer on even picks and
  // otherwise the next free one. With free numbers shuffled to 3, 0, 5 and an advertisement number
  // 7 in front, pick 0 offers 3, 0, 7 and pick 1 offers 3, 0, 5.
  for (std::size_t i = 0; i < randomArrayInt.size() && offers.size() < 2; ++i) offers.push_back(randomArrayInt[i]);
  if (picks % 2 == 0 && !randomArrayInt_ads.empty())
    offers.push_back(randomArrayInt_ads[0]);
  else if (randomArrayInt.size() > 2)
    offers.push_back(randomArrayInt[2]);
  // The forced repair replaces the second offer, so the third keeps its kind: 3, 0, 7 becomes 3,
  // 5, 7. If 5 was drawn already nothing changes, which avoids a duplicate.
  if (lowWall && !Has(offers, 5) && offers.size() > 1) offers[1] = 5;
  // Sorting puts an advertisement offer in the lowest slot, because its number is above those of
  // the free ones.
  std::sort(offers.begin(), offers.end());
  choosedIndex = offers;
}

void Popup_levelUpChallenge::ChooseRandomUpdate() {
  ShuffleArrayInt();
  // Every button is hidden first, because the previous round's offers may still be active when
  // level-ups follow one another.
  for (auto& b : obj_btnUpdate)
    if (GameObject* g = b.get()) g->SetActive(false);
  for (std::size_t slot = 0; slot < choosedIndex.size(); ++slot) {
    const int n = choosedIndex[slot];
    GameObject* b = obj_btnUpdate[std::size_t(n)].get();
    if (!b) continue;
    b->SetActive(true);
    if (auto* rt = b->GetComponent<RectTransform>()) rt->anchoredPosition = {0, kSlotY[std::min<std::size_t>(slot, 2)]};
    // Only the group inside the button is animated, so the button keeps its slot while its
    // contents slide from 100 down to 0 and fade in. This also undoes the offset and alpha MoveOff
    // left behind.
    if (CanvasGroup* g = canvasGroups[std::size_t(n)].get()) {
      g->alpha = 0;
      g->transform()->SetLocalPosition({0, 100, 0});
    }
  }
  // In real time: the battle is frozen under the popup.
  for (std::size_t slot = 0; slot < choosedIndex.size(); ++slot)
    if (CanvasGroup* g = canvasGroups[std::size_t(choosedIndex[slot])].get()) {
      // Offers appear in turn, at 0.2, 0.4 and 0.6 seconds.
      const float delay = 0.2f + 0.2f * float(slot);
      DOLocalMoveY(g->transform(), 0, 0.5f).SetDelay(delay).SetRealtime();
      Ref<CanvasGroup> r(g);
      DOFloat(
          0.0f, 1.0f, 0.5f,
          [r](float a) {
            if (r) r->alpha = a;
          },
          g->gameObject())
          .SetDelay(delay)
          .SetRealtime();
    }
  choosing = false;
}

void Popup_levelUpChallenge::Choose(int n) {
  // Ignores a press while a pick is being played out, and a number that is not among the present
  // offers.
  if (choosing || !Has(choosedIndex, n)) return;
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  ModeGameManager* m = ModeGameManager::ins();
  if (n < 6) {
    ApplyUpgrade(n);
    // Recorded after the upgrade is applied. Case 9 of ApplyUpgrade looks for itself in this list
    // to recognise a repeat, so pushing first would make the first pick look like the second.
    if (m) m->choosedSkills.push_back(n);
    MoveOff(n);
    return;
  }
  static const char* kAdButton[4] = {"kill_one_hit", "space_stone", "update_best_soldier", "update_best_soldier"};
  Ref<Popup_levelUpChallenge> self(this);
  // The upgrade is applied only in the reward callback. Until then the offers stay open, so the
  // callback checks again that the popup exists and that no other pick is being played out.
  ChallengeRewardedAd("update_stat_challenge", kAdButton[n - 6], [self, n] {
    if (!self || self->choosing) return;
    self->ApplyUpgrade(n);
    if (ModeGameManager* mm = ModeGameManager::ins()) mm->choosedSkills.push_back(n);
    self->MoveOff(n);
  });
}

// Changes the run's numbers for one upgrade. Ratios grow by adding, not multiplying: two damage
// picks of 5% take 1 to 1.1. Some cases also remove their number from the pool once it can no
// longer be offered. Without a ModeGameManager nothing happens.
void Popup_levelUpChallenge::ApplyUpgrade(int n) {
  ModeGameManager* m = ModeGameManager::ins();
  if (!m) return;
  switch (n) {
    case 0:
      m->ratioDame += m->percentUpdateDame * 0.01f;
      break;
    case 1:
      m->ratioGold += m->percentUpdateGold * 0.01f;
      break;
    case 2:
      m->ratioAtkSpeed += m->percentUpdateAtkSpeed * 0.01f;
      m->UpdateAtkSpeedSoldierModeChallenge();
      break;
    case 3:
      // Kept in percent, unlike the one-hit rate below, which is stored as a fraction.
      m->rateCrit_base += m->rateCrit;
      break;
    case 4: {
      countDoubleShot += 1;
      std::vector<Soldier_challenge*> all = Shooters();
      // As many picks as there are shooters use the upgrade up, so it leaves the pool with that
      // pick.
      if (countDoubleShot == int(all.size())) Remove(randomArrayInt, 4);
      Soldier_challenge* pick = nullptr;
      // Takes the shooter with the lowest id that lacks the double shot; on a tie the first on the
      // frontline wins. If none qualifies, no shooter changes.
      for (Soldier_challenge* s : all)
        if (!s->canDoubleShot && s->id < 100 && (!pick || s->id < pick->id)) pick = s;
      if (pick) pick->canDoubleShot = true;
      break;
    }
    case 5:
      if (Wall* w = Wall::ins()) {
        // A damaged wall gains 20% of its maximum, capped there: 900 of 1000 becomes 1000. A full
        // wall grows by 10% instead, health and maximum together, so 1000 becomes 1100.
        if (w->maxHealth > w->health) {
          w->health = std::min(w->health + w->maxHealth * 20 / 100, w->maxHealth);
        } else {
          w->health = w->health * 110 / 100;
          w->maxHealth = w->health;
        }
        if (ParticleEmitter* fx = w->wallVFx.get()) fx->Play();
        w->ShowHealth(0.1f);
      }
      break;
    case 6:
      // The count is tested before it is raised, so the fourth pick is the one that removes the
      // offer. Each pick adds 0.1 * 0.01 = 0.001, the fraction for the 0.1% on the button.
      if (countUpdateOneHit == 3) Remove(randomArrayInt_ads, 6);
      countUpdateOneHit += 1;
      m->canOneHit = true;
      m->rateKillOneHit_base += m->rateKillOneHit * 0.01f;
      break;
    case 7:
      // Also four picks at most, which bounds the interval: 10 - 4 * 1.5 = 4 seconds. More picks
      // or a larger step would bring it towards zero.
      if (countUpdateSpaceStone == 3) Remove(randomArrayInt_ads, 7);
      countUpdateSpaceStone += 1;
      m->hasSpaceStone = true;
      m->timeBetween2SpaceStone_base -= 1.5f;
      break;
    case 8: {
      // Offered until taken once, whatever the steps below find.
      Remove(randomArrayInt_ads, 8);
      IngameManager_challenge* im = IngameManager_challenge::ins();
      Soldier_challenge* best = nullptr;
      // The highest id below 9 is replaced by the template one index further in the list of its
      // own type, so the templates must be ordered by id: a shooter with id 4 becomes template 5.
      for (Soldier_challenge* s : Shooters())
        if (s->id < 9 && (!best || s->id > best->id)) best = s;
      soldier_Challenge = best;
      if (!best || !im) break;
      const auto& tpls =
          best->soldierType == SoldierType::Range ? im->rangeSoldierTemplates : im->meleeSoldierTemplates;
      const std::size_t next = std::size_t(best->id + 1);
      if (next >= tpls.size()) break;
      Spot* slot = nullptr;
      for (auto& sp : im->frontline)
        if (sp && sp->soldier.get() == best) slot = sp.get();
      auto* fresh = Instantiate<Soldier_challenge>(tpls[next], nullptr);
      if (!fresh || !slot) break;
      slot->SetSoldier(fresh, best->soldierType);
      // The old shooter goes only after the new one is in the spot and its type has been read; the
      // exits above leave it standing.
      Destroy(best->gameObject());
      if (ParticleEmitter* fx = im->upSoldierFX.get()) {
        fx->transform()->SetPosition(slot->transform()->position());
        fx->Play();
      }
      break;
    }
    case 9: {
      // Choose has not recorded this pick yet, so the test is true from the second pick on: the
      // upgrade can be taken twice.
      if (Has(m->choosedSkills, 9)) Remove(randomArrayInt_ads, 9);
      // At 15% the factor is 0.85, so a threshold of 40 kills becomes 34 and, after a second pick,
      // 29. A threshold never falls below 1.
      const float x = 1 - m->reduceLevelUp * 0.01f;
      for (int& t : m->amoutNeedKillToLevelUp) t = std::max(1, RoundToInt(double(x * float(t))));
      // The kills counted so far shrink by the same factor, so the bar keeps its share: 20 of 40
      // becomes 17 of 34.
      m->coutKilled = RoundToInt(double(x * float(m->coutKilled)));
      break;
    }
    default:
      break;
  }
}

void Popup_levelUpChallenge::MoveOff(int n) {
  // Blocks further presses until ChooseRandomUpdate has laid out new offers.
  choosing = true;
  for (int i = 0; i < kUpgradeCount; ++i) {
    if (i == n) continue;
    CanvasGroup* g = canvasGroups[std::size_t(i)].get();
    // Skips the upgrades that were not offered. The chosen one is skipped above, so it stays in
    // view while the others sink and fade.
    if (!g || !g->gameObject()->activeInHierarchy()) continue;
    DOLocalMoveY(g->transform(), -100, 0.5f).SetRealtime();
    Ref<CanvasGroup> r(g);
    DOFloat(
        g->alpha, 0.0f, 0.5f,
        [r](float a) {
          if (r) r->alpha = a;
        },
        g->gameObject())
        .SetRealtime();
  }
  Ref<Popup_levelUpChallenge> self(this);
  // The popup is passed as a parameter and not captured: parameters are copied into the
  // coroutine's frame, while the captures of this temporary lambda would be gone after the first
  // suspension.
  StartCoroutine([](Ref<Popup_levelUpChallenge> p) -> Coroutine {
    // Longer than the 0.5 second fade, so the old tweens are over before new offers set the same
    // groups.
    co_await WaitRealtime(1.0f);
    if (!p) co_return;
    ModeGameManager* m = ModeGameManager::ins();
    if (m) m->countUpdateStateGame += 1;
    // Several levels may have been gained at once. With expLevel at 3 and the second pick just
    // counted, 2 < 3 brings another round without closing or unfreezing.
    if (m && m->countUpdateStateGame < m->expLevel) {
      p->ShowStats();
      p->ChooseRandomUpdate();
      co_return;
    }
    if (m) {
      m->canCountCapping = true;
      // Leaves at least 10 seconds on this timer after the popup; a larger remainder is kept.
      m->timeCappingInterIngame = std::max(10.0f, m->timeCappingInterIngame);
    }
    ChallengeShowBanner();
    p->Close();
  }(self));
}

// ---- settings -----------------------------------------------------------------

int Popup_SettingChallenge::CountValue(const std::vector<int>& list, int value) {
  return int(std::count(list.begin(), list.end(), value));
}

// Any volume above zero counts as on. The faces are read from the save, so the save must be
// changed before this is called.
void Popup_SettingChallenge::RefreshFaces() {
  const GameSave& s = ChallengeSave();
  auto face = [](const Ref<GameObject>& on, const Ref<GameObject>& off, bool isOn) {
    if (GameObject* g = on.get()) g->SetActive(isOn);
    if (GameObject* g = off.get()) g->SetActive(!isOn);
  };
  face(toggleMusicOn_challenge, toggleMusicOff_challenge, s.volumeMusic > 0);
  face(toggleSoundOn_challenge, toggleSoundOff_challenge, s.volumeSound > 0);
}

// Rebuilds the totals from the picks at each opening, as step times count: three damage picks of
// 5% show "+15%". The space stone shows its current interval instead. The battle is frozen and the
// main popup hidden until btn_continue reverses both.
void Popup_SettingChallenge::Open() {
  RefreshFaces();
  ChallengeShowMrec();
  ModeGameManager* m = ModeGameManager::ins();
  const std::vector<int> none;
  const std::vector<int>& skills = m ? m->choosedSkills : none;
  for (int i = 0; i < 10; ++i)
    if (GameObject* g = obj_skills[std::size_t(i)].get()) g->SetActive(CountValue(skills, i) > 0);
  auto c = [&](int i) { return float(CountValue(skills, i)); };
  if (m) {
    SetText(txt_atk, "+" + PlainNumber(m->percentUpdateDame * c(0)) + "%");
    SetText(txt_golf, "+" + PlainNumber(m->percentUpdateGold * c(1)) + "%");
    SetText(txt_atkSpeed, "+" + PlainNumber(m->percentUpdateAtkSpeed * c(2)) + "%");
    SetText(txt_atkCrit, "+" + PlainNumber(m->rateCrit * c(3)) + "%");
    SetText(txt_doubleShoot, "x" + std::to_string(CountValue(skills, 4)));
    SetText(txt_wall, "x" + std::to_string(CountValue(skills, 5)));
    SetText(txt_oneHit, PlainNumber(m->rateKillOneHit * c(6)) + "%");
    SetText(txt_spaceStone, PlainNumber(m->timeBetween2SpaceStone_base) + "s");
    SetText(txt_levelUpFaster, "+" + PlainNumber(m->reduceLevelUp * c(9)) + "%");
  }
  Time::SetTimeScale(0);
  Show();
  if (GameObject* g = mainPopup.get()) g->SetActive(false);
}

void Popup_SettingChallenge::btn_continue() {
  if (GameObject* g = mainPopup.get()) g->SetActive(true);
  Time::SetTimeScale(1);
  ChallengeShowBanner();
  isShowing = false;
  Close();
}

void Popup_SettingChallenge::OnToggleMusic() {
  GameSave& s = ChallengeSave();
  // Off is 0 and on is 80; an earlier volume is not remembered, so 50 comes back as 80. Both the
  // challenge save and the current level record are set, which keeps the two in step.
  s.volumeMusic = s.volumeMusic <= 0 ? 80 : 0;
  LevelRecord::Current().volumeMusic() = s.volumeMusic;
  if (SoundManager* sm = SoundManager::instanceOrNull()) sm->ReloadMusic();
  RefreshFaces();
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  SaveChallengeRecord();
}

void Popup_SettingChallenge::OnToggleSound() {
  GameSave& s = ChallengeSave();
  s.volumeSound = s.volumeSound <= 0 ? 80 : 0;
  LevelRecord::Current().volumeSound() = s.volumeSound;
  // Same rule as for the music. The faces and the click come after the new volume is stored.
  RefreshFaces();
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  SaveChallengeRecord();
}

// ---- the look -------------------------------------------------------------------

namespace {
// Builds what both popups share: a full-screen shade, the panel and the component with its base
// fields set. The popup is returned inactive, and the panel comes back through the reference so
// the caller can add its contents.
template <class P>
P* Shell(Transform* parent, const std::string& name, Transform*& table) {
  RectTransform* rt = ui::AddNode(parent, name, UiLayout::Fill());
  ui::AddImage(rt->transform(), "img_Shade", UiLayout::Fill(), "", kShade);
  Image* panel = ui::AddImage(rt->transform(), "table", kPanelLayout, "RoundedRect", kPanel);
  P* p = rt->gameObject()->AddComponent<P>();
  p->rectTransform = rt;
  p->tableTransform = panel->transform();
  p->tableRectTransform = panel->gameObject()->GetComponent<RectTransform>();
  rt->gameObject()->SetActive(false);
  table = panel->transform();
  return p;
}
}  // namespace

GameObject* BuildPopup_levelUpChallenge(Transform* layer) {
  Transform* t = nullptr;
  auto* up = Shell<Popup_levelUpChallenge>(layer, "Popup_levelUpChallenge", t);
  ui::AddText(t, "txt_title", kTitle, "LEVEL UP! Choose one", 76, kGold);
  Ref<Popup_levelUpChallenge> ru(up);
  // All ten buttons are made once, hidden and centred; ChooseRandomUpdate later moves and shows
  // the drawn ones. Each handler captures its own number by value, and the same number indexes the
  // arrays filled here.
  for (int n = 0; n < Popup_levelUpChallenge::kUpgradeCount; ++n) {
    const bool ad = n >= 6;
    Button* b = ui::AddButton(t, Popup_levelUpChallenge::HandlerName(n), UiLayout::Centre({0, 0}, kOfferSize),
                              {"RoundedRect", ad ? kPurple : kBlue, ""}, [ru, n] {
                                if (ru) ru->Choose(n);
                              });
    RectTransform* group = ui::AddNode(b->transform(), "group", UiLayout::Fill());
    up->canvasGroups[std::size_t(n)] = ui::AddGroup(group->gameObject());
    up->nameUpdateButtons[std::size_t(n)] =
        ui::AddText(group->transform(), "txt_name", kOfferName, up->updateNames[std::size_t(n)], 56, Color::White(),
                    TextAlignment::MiddleLeft);
    Text* stat = ui::AddText(group->transform(), "txt_stat", kOfferStat, "", 44, kGold, TextAlignment::MiddleLeft);
    if (ad) ui::AddImage(group->transform(), "img_ad", kOfferAd, "Play", Color::White())->raycastTarget = false;
    // Connects the stat text to the field ShowStats writes. Upgrades 4, 5 and 8 get a fixed text
    // here, as ShowStats does not set them.
    switch (n) {
      case 0:
        up->txt_atkStat = stat;
        break;
      case 1:
        up->txt_goldStat = stat;
        break;
      case 2:
        up->txt_atkSpeedStat = stat;
        break;
      case 3:
        up->txt_critStat = stat;
        break;
      case 4:
        up->txt_doubleShootStat = stat;
        stat->text = "one more shooter";
        break;
      case 5:
        stat->text = "+20% or +10% max";
        break;
      case 6:
        up->txt_onehitStat = stat;
        break;
      case 7:
        up->txt_spaceStoneStat = stat;
        break;
      case 8:
        stat->text = "best shooter +1 level";
        break;
      case 9:
        up->txt_levelUpFasterStat = stat;
        break;
      default:
        break;
    }
    up->obj_btnUpdate[std::size_t(n)] = b->gameObject();
    b->gameObject()->SetActive(false);
  }
  return up->gameObject();
}

GameObject* BuildPopup_SettingChallenge(Transform* layer) {
  Transform* t = nullptr;
  auto* st = Shell<Popup_SettingChallenge>(layer, "Popup_SettingChallenge", t);
  Ref<Popup_SettingChallenge> rs(st);
  ui::AddText(t, "txt_title", kTitle, "PAUSED", 90, kGold);
  // Makes one switch and stores its two faces through the references. ON and OFF occupy the same
  // place, so RefreshFaces must have run before the popup is seen; Open does that first.
  auto toggle = [&](const char* name, float y, const char* label, void (Popup_SettingChallenge::*fn)(),
                    Ref<GameObject>& on, Ref<GameObject>& off) {
    Button* b =
        ui::AddButton(t, name, UiLayout::At({0.5f, 1}, {0, y}, {620, 130}), {"RoundedRect", kDark, ""}, [rs, fn] {
          if (rs) (rs.get()->*fn)();
        });
    ui::AddText(b->transform(), "txt", UiLayout::At({0, 0.5f}, {40, 0}, {300, 100}), label, 52, Color::White(),
                TextAlignment::MiddleLeft);
    on = ui::AddText(b->transform(), "on", UiLayout::At({1, 0.5f}, {-40, 0}, {200, 100}), "ON", 52, kGreen)
             ->gameObject();
    off = ui::AddText(b->transform(), "off", UiLayout::At({1, 0.5f}, {-40, 0}, {200, 100}), "OFF", 52, kRed)
              ->gameObject();
  };
  toggle("OnToggleMusic", -200, "Music", &Popup_SettingChallenge::OnToggleMusic, st->toggleMusicOn_challenge,
         st->toggleMusicOff_challenge);
  toggle("OnToggleSound", -350, "Sound", &Popup_SettingChallenge::OnToggleSound, st->toggleSoundOn_challenge,
         st->toggleSoundOff_challenge);
  // Pairs each label with the address of the popup's own field, so the loop below can fill the
  // fields Open writes to.
  struct Row {
    const char* label;
    Ref<Text>* txt;
  } rows[] = {{"Damage", &st->txt_atk},
              {"Gold", &st->txt_golf},
              {"Attack speed", &st->txt_atkSpeed},
              {"Critical", &st->txt_atkCrit},
              {"Double shot", &st->txt_doubleShoot},
              {"Wall", &st->txt_wall},
              {"One-hit", &st->txt_oneHit},
              {"Space stone", &st->txt_spaceStone},
              {"Level-up", &st->txt_levelUpFaster}};
  for (int i = 0; i < 9; ++i) {
    // Two columns, with the row taken by integer division: index 3 lands on the right at -590, and
    // index 8 stands alone on the left at -800.
    const float x = i % 2 == 0 ? -220.0f : 220.0f, y = -520.0f - 70.0f * float(i / 2);
    RectTransform* row =
        ui::AddNode(t, std::string("row_") + rows[i].label, UiLayout::At({0.5f, 1}, {x, y}, {420, 64}));
    ui::AddText(row->transform(), "label", UiLayout::At({0, 0.5f}, {0, 0}, {250, 60}), rows[i].label, 36,
                Color::White(), TextAlignment::MiddleLeft);
    *rows[i].txt = ui::AddText(row->transform(), "value", UiLayout::At({1, 0.5f}, {0, 0}, {160, 60}), "", 38, kGold,
                               TextAlignment::MiddleRight);
  }
  ui::AddButton(t, "btn_continue", UiLayout::At({0.5f, 0}, {0, 50}, {560, 150}),
                {"RoundedRect", kGreen, "CONTINUE", 60}, [rs] {
                  if (rs) rs->btn_continue();
                });
  return st->gameObject();
}

}  // namespace cf
