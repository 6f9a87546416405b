/*
 * Loads the level-rise and lucky-box tables and runs both popups on them. Each table is read on
 * first use and kept. PopupLevelRise makes its rows once, then pushes the saved collected flags
 * into them through UpdateReward, and a claim ends by calling UpdateReward again. A Box pays its
 * own gold and reports back through `action`, which lets PopupLuckyBox count keys and choose the
 * buttons. Gold is credited before the coins fly, so the flights only display a payment already
 * made.
 */
#include "meta/meta_popups.h"

#include <algorithm>
#include <optional>

#include "core/ad_service.h"
#include "core/constant.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/game_save.h"
#include "core/saturating.h"
#include "core/scene_controller.h"
#include "core/timer.h"
#include "meta/mission_events.h"
#include "meta/popup_end_level.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "presentation/fly_reward.h"
#include "presentation/sound_manager.h"
#include "presentation/util.h"

namespace cf {
namespace {

void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}
void PayGold(int amount, const char* event) {
  if (DataManager* dm = DataManager::instanceOrNull()) dm->ChangeCurrency(Currency::Gold, amount, event, true, false);
}
void Block(bool on) {
  if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(on);
}

// Rows run from {4, 1000} to {40, 14500}, the coin growing by 1500 per row. They satisfy the same
// every-4-levels rule that LoadLevelRise demands of the file.
std::vector<LevelRiseReward> DefaultLevelRise() {
  std::vector<LevelRiseReward> out;
  for (int i = 1; i <= 10; ++i) out.push_back({4 * i, 1000 + 1500 * (i - 1)});
  return out;
}

}  // namespace

// One bad row rejects the whole table, but the loop carries on past it, so the report gathers the
// problems of the later rows too.
std::vector<LevelRiseReward> LoadLevelRise(const std::string& path, ContentReport& r) {
  if (r.file.empty()) r.file = "content/level_rise.json";
  Json j = ReadContentJson(path, r);
  std::vector<LevelRiseReward> out;
  if (!j.is_null()) {
    if (!j.is_object() || !j.contains("milestones") || !j["milestones"].is_array()) {
      r.Fail("milestones", "must be an array of {level, coin}");
    } else {
      const Json& a = j["milestones"];
      // The record keeps ten collected flags per kind: one per milestone.
      if (!WithinLimit(a.size(), 10, "milestones", r)) return DefaultLevelRise();
      for (std::size_t i = 0; i < a.size(); ++i) {
        std::string p = "milestones[" + std::to_string(i) + "]";
        LevelRiseReward m;
        if (!ReadInt(a[i], "level", p, r, m.level) || !ReadInt(a[i], "coin", p, r, m.coin)) continue;
        // The expected level comes from the row's place in the file, not from the rows accepted so
        // far: entry 2 must be level 12 even if entry 1 was refused.
        if (m.level != 4 * int(i + 1)) {
          r.Fail(p + ".level", "milestones stand every 4 levels: expected " + std::to_string(4 * (i + 1)));
          continue;
        }
        if (m.coin <= 0) {
          r.Fail(p + ".coin", "must be positive");
          continue;
        }
        out.push_back(m);
      }
    }
  }
  // An empty table counts as broken as well, because a list without rows would leave nothing to
  // claim.
  if (!r.ok() || out.empty()) {
    Log::Error("Level rise: using the built-in milestones");
    return DefaultLevelRise();
  }
  return out;
}

// Accepts 9 to 64 factors, each from 0 to 100. Reading stops at the first bad factor, since the
// built-in list replaces the whole set anyway.
std::vector<float> LoadLuckyBox(const std::string& path, ContentReport& r) {
  if (r.file.empty()) r.file = "content/lucky_box.json";
  static const std::vector<float> kDefault{0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.4f, 0.5f, 0.7f, 1.0f};
  Json j = ReadContentJson(path, r);
  std::vector<float> out;
  if (!j.is_null()) {
    if (!j.is_object() || !j.contains("rewardPercent") || !j["rewardPercent"].is_array()) {
      r.Fail("rewardPercent", "must be an array of at least nine factors");
    } else if (WithinLimit(j["rewardPercent"].size(), 64, "rewardPercent", r)) {
      for (const Json& v : j["rewardPercent"]) {
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 100) {
          r.Fail("rewardPercent", "every factor must be a number from 0 to 100");
          break;
        }
        out.push_back(float(v.get<double>()));
      }
      // The r.ok() test comes first so that a list cut short by a bad factor isn't also reported
      // as too short.
      if (r.ok() && out.size() < 9) r.Fail("rewardPercent", "needs at least nine factors, one per box");
    }
  }
  if (!r.ok()) {
    Log::Error("Lucky box: using the built-in prize factors");
    return kDefault;
  }
  return out;
}

// The table is loaded at the first call and never replaced, so the returned reference stays valid
// and later edits to the file have no effect until a restart.
const std::vector<LevelRiseReward>& LevelRiseTable() {
  static std::optional<std::vector<LevelRiseReward>> t;
  if (!t) {
    ContentReport r;
    t = LoadLevelRise(ContentPath("level_rise.json"), r);
  }
  return *t;
}

const std::vector<float>& LuckyBoxTable() {
  static std::optional<std::vector<float>> t;
  if (!t) {
    ContentReport r;
    t = LoadLuckyBox(ContentPath("lucky_box.json"), r);
  }
  return *t;
}

// --- level rise -------------------------------------------------------------

void LevelReward::Init(PopupLevelRise* p, int index, int lvl, int c, bool isCollected, bool isAdsCollected) {
  popup = p;
  index_ = index;
  level = lvl;
  coin = c;
  GameSave* s = MetaSave();
  // Without a save the count is 1, which is below the first milestone, so the rows show as locked.
  int wins = s ? s->allLevelWin : 1;
  if (Text* t = txt_Level.get()) t->text = std::to_string(level);
  if (Text* t = txt_Coin.get()) t->text = Util::LargeNumberConvert(coin, TextColor::white);
  if (Text* t = txt_CoinAds.get()) t->text = Util::LargeNumberConvert(coin * 3, TextColor::white);
  // Init runs again at every UpdateReward, so the pulse is created once, rewound when the claim
  // button is hidden and played again when it returns.
  if (wins < level || isCollected) {
    SetActive(obj_Claim, false);
    if (claimTweener) claimTweener.Rewind();
  } else {
    SetActive(obj_Claim, true);
    if (!claimTweener && claimTransform)
      claimTweener = DOScale(claimTransform.get(), 1.1f, 0.75f)
                         .SetEase(Ease::Linear)
                         .SetLoops(-1, LoopType::BackAndForth)
                         .SetRealtime();
    else if (claimTweener)
      claimTweener.Play();
  }
  // The advertisement claim has its own flag: taking the plain reward leaves it on offer, and the
  // other way round.
  SetActive(obj_ClaimAds, !isAdsCollected && wins >= level);
  SetActive(obj_CannotClaim, wins < level);
  float fill = 1;
  bool showCurrent = false;
  // For level 12, up to 8 wins leaves the bar empty, 9 to 11 shows it at 0.7 with the current
  // level as a label, and 12 or more fills it.
  if (wins <= level - 4) {
    fill = 0;
  } else if (wins < level) {
    fill = 0.7f;
    showCurrent = true;
  }
  if (Image* f = fillImage.get()) f->fillAmount = fill;
  if (Text* t = txt_currentLevel.get()) {
    t->gameObject()->SetActive(showCurrent);
    if (showCurrent) {
      t->text = "Lvl." + std::to_string(wins);
      if (RectTransform* rt = t->gameObject()->GetComponent<RectTransform>()) rt->anchoredPosition.y = 95;
    }
  }
}

// Expects input to be blocked already and unblocks it when the flight ends. The collected flag is
// set only in that callback, so the block is what keeps a second press from paying again in
// between.
void LevelReward::Pay(int amount, bool ads) {
  PayGold(amount, "LevelRiseReward");
  Publish(MissionEvents::GoldEarned(amount));
  PopupLevelRise* p = popup.get();
  FlyRewardSpawner* sp = p ? p->rewardSpawner.get() : nullptr;
  // The popup's one spawner serves all its rows, so it is moved to this row before the flight
  // starts.
  if (sp) sp->transform()->SetPosition(transform()->position());
  Ref<LevelReward> self(this);
  FlyCoinsToGold(sp, [self, ads] {
    if (self) {
      if (GameSave* s = MetaSave()) {
        auto& list = ads ? s->levelRewardAdsCollected : s->levelRewardCollected;
        if (std::size_t(self->index_) < list.size()) list[std::size_t(self->index_)] = true;
      }
      if (PopupLevelRise* p = self->popup.get()) p->UpdateReward();
    }
    // Stands outside the check on `self`, so input comes back even if the row is gone by then.
    Block(false);
  });
}

void LevelReward::Claim() {
  Block(true);
  Publish(SoundCue{SoundEffect::ClickButton});
  Pay(coin, false);
}

// Pays three times the coin, 3000 for a 1000 milestone. Once the advertisement succeeds, Pay takes
// over the duty to unblock; if it fails, or the row no longer exists, input is released here.
void LevelReward::ClaimAds() {
  Block(true);
  Publish(SoundCue{SoundEffect::ClickButton});
  Ref<LevelReward> self(this);
  Game().ads().ShowRewardedAd(
      PopupEndLevel::POPUP_ENDLEVEL, PopupEndLevel::MULTI_GOLD,
      [self] {
        if (self)
          self->Pay(self->coin * 3, true);
        else
          Block(false);
      },
      [] { Block(false); });
}

// With 10 rows of 200, spacing 16, a view of 700 and 20 wins, `reached` is 4, the content is 2144
// tall and the range 1444. The row's top lies at 5 x 216 = 1080, the view's top at 1080 + 100 -
// 350 = 830, and the result is 1 - 830 / 1444, about 0.43.
float PopupLevelRise::ScrollPosition(int allLevelWin, int rows, float rowHeight, float spacing, float viewHeight) {
  // The list is measured rather than scrolled by a fixed step per milestone:
  // the step only fits one row size, and with ours the reached row slid out
  // of sight after a couple of milestones.
  if (rows <= 0) return 1.0f;
  // Fewer than 8 wins give row 0, and wins beyond the last milestone stay on the last row.
  const int reached = std::clamp(allLevelWin / 4 - 1, 0, rows - 1);
  const float content = float(rows) * rowHeight + float(rows - 1) * spacing;
  const float range = content - viewHeight;
  // A list that fits the view has nothing to scroll; returning here also keeps the division below
  // from meeting zero.
  if (range <= 0) return 1.0f;
  const float rowTop = float(rows - 1 - reached) * (rowHeight + spacing);
  const float viewTop = std::clamp(rowTop + rowHeight * 0.5f - viewHeight * 0.5f, 0.0f, range);
  return 1.0f - viewTop / range;
}

void PopupLevelRise::Show() {
  PopupBase::Show();
  if (!isOpened) Init();
  UpdateReward();
  Ref<PopupLevelRise> self(this);
  // Row and viewport sizes are read when the timer fires, not now, and the popup is looked up
  // again because it may have gone in the meantime.
  Timer::ScheduleRealtime(this, 0.02f, [self] {
    GameSave* s = MetaSave();
    PopupLevelRise* p = self.get();
    ScrollRect* r = p ? p->scrollRect.get() : nullptr;
    if (!r || !s || p->listShowReward.empty() || !p->listShowReward[0]) return;
    auto* row = p->listShowReward[0]->GetComponent<RectTransform>();
    auto* view = r->GetComponent<RectTransform>();
    auto* layout = r->content ? r->content->GetComponent<VerticalLayout>() : nullptr;
    if (!row || !view) return;
    r->SetVerticalNormalizedPosition(ScrollPosition(s->allLevelWin, int(p->listShowReward.size()), row->sizeDelta.y,
                                                    layout ? layout->spacing : 0.0f, view->size().y));
  });
  Game().ads().ShowMRECsAds();
  Game().ads().HideBanner();
}

// Pads the saved flag lists with false up to the number of milestones, and never shortens them, so
// flags already set survive. The second list is padded to the length of the first.
void PopupLevelRise::Init() {
  GameSave* s = MetaSave();
  if (s) {
    while (s->levelRewardCollected.size() < listReward.size()) s->levelRewardCollected.push_back(false);
    while (s->levelRewardAdsCollected.size() < s->levelRewardCollected.size())
      s->levelRewardAdsCollected.push_back(false);
  }
  Transform* parent = levelRewardParent.get();
  // Returning before isOpened is set means the next Show tries Init again.
  if (!parent || !rowTemplate) {
    Log::Error("Lỗi PopupLevelRise.Init: no row template or parent");
    return;
  }
  // Counts the rows already made, so a repeated Init adds only the missing ones. A template that
  // returns null ends the loop, which would otherwise never finish.
  while (listShowReward.size() < listReward.size()) {
    LevelReward* row = rowTemplate(parent);
    if (!row) break;
    listShowReward.push_back(row);
  }
  // Milestone 0 ends up the last child, the bottom of the list.
  for (auto& row : listShowReward)
    if (row) row->transform()->SetAsFirstSibling();
  for (auto& row : listShowReward)
    if (row) row->gameObject()->SetActive(true);
  isOpened = true;
}

// A milestone without a saved flag counts as not collected.
void PopupLevelRise::UpdateReward() {
  GameSave* s = MetaSave();
  if (!s) return;
  for (std::size_t i = 0; i < listReward.size() && i < listShowReward.size(); ++i) {
    LevelReward* row = listShowReward[i].get();
    if (!row) continue;
    bool got = i < s->levelRewardCollected.size() && s->levelRewardCollected[i];
    bool gotAds = i < s->levelRewardAdsCollected.size() && s->levelRewardAdsCollected[i];
    row->Init(this, int(i), listReward[i].level, listReward[i].coin, got, gotAds);
  }
}

void PopupLevelRise::Btn_Close() {
  Publish(LevelRiseClosed{});
  Game().ads().HideMRECsAds();
  Game().ads().ShowBanner();
  Close();
}

// --- lucky box --------------------------------------------------------------

void Box::SetGoldAmount(int v) {
  goldAmount = v;
  if (Text* t = goldAmountTMP.get()) t->text = Util::LargeNumberConvert(v, TextColor::white);
}

// PopupLuckyBox::Show also calls this directly, to close boxes opened in an earlier round.
void Box::OnEnable() {
  SetActive(boxObj, true);
  SetActive(goldObj, false);
}

// The saved key count drops here, while the popup's own countKey drops in ABoxOpened, reached
// through `action`. boxObj is hidden before the gold is paid, and its inactive state is what marks
// the box as spent.
void Box::Btn_OpenBox() {
  PopupLuckyBox* p = popup.get();
  if (!p || p->countKey <= 0) return;
  // An opened box is spent: pressing it again must not take another key.
  if (GameObject* b = boxObj.get(); b && !b->activeSelf()) return;
  Publish(SoundCue{SoundEffect::KeyAndChest});
  SetActive(boxObj, false);
  SetActive(goldObj, true);
  if (GameSave* s = MetaSave()) s->keyCollected = std::max(0, s->keyCollected - 1);
  PayGold(goldAmount, "OpenChest");
  Publish(MissionEvents::GoldEarned(goldAmount));
  Publish(MissionProgress{6, 1});
  if (action) action();
}

// With nothing bought the best prize is 2.5 x 200 = 500; fractions are cut off.
int PopupLuckyBox::BestPrice(int boughtWithGold) {
  return int(2.5 * double(Constant::PRICE_STEP * boughtWithGold + 200));
}

void PopupLuckyBox::OnEnable() {
  Ref<PopupLuckyBox> self(this);
  for (auto& b : boxes)
    if (Box* box = b.get()) {
      box->popup = this;
      // Assigned rather than added, so enabling the popup again doesn't make one box report twice.
      box->action = [self] {
        if (self) self->ABoxOpened();
      };
    }
}

void PopupLuckyBox::Open() {
  Show();
  Game().ads().HideBanner();
  Game().ads().ShowMRECsAds();
}

void PopupLuckyBox::Show() {
  PopupBase::Show();
  Game().ads().ShowMRECsAds();
  boxOpened = 0;
  // Each showing starts with three keys of its own, whatever keyCollected holds in the save.
  countKey = 3;
  GameSave* s = MetaSave();
  bestPrice = BestPrice(s ? s->countBuyMeleeGold + s->countBuyRangerGold : 0);
  if (Text* t = bestPriceTMP.get()) t->text = Util::LargeNumberConvert(bestPrice, TextColor::white);
  // The boxes index this list without a check, so a list shorter than the nine boxes is replaced.
  // A longer one is fine: after the shuffle, the first nine factors are used.
  if (rewardPercent.size() < boxes.size()) rewardPercent = LuckyBoxTable();
  Util::Shuffle(rewardPercent);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (Box* b = boxes[i].get()) {
      // bestPrice must be set by now: a factor of 0.25 on a best prize of 500 puts 125 in the box.
      b->SetGoldAmount(int(rewardPercent[i] * float(bestPrice)));
      b->OnEnable();
    }
  RefreshKeys();
  SetActive(obj_BtnContinue, false);
  SetActive(obj_BtnGetMoreEnable, false);
  SetActive(obj_BtnGetMoreDisable, false);
  if (SceneController* sc = SceneController::instanceOrNull()) sc->HideCurrency();
}

// With two keys left, places 0 and 1 show full keys and place 2 an empty one.
void PopupLuckyBox::RefreshKeys() {
  for (int i = 0; i < 3; ++i) {
    SetActive(keys[std::size_t(i)], i < countKey);
    SetActive(emptyKeys[std::size_t(i)], i >= countKey);
  }
}

// Buttons appear only when the keys run out. After 3 or 6 boxes more keys are offered; after the
// ninth the disabled face shows instead.
void PopupLuckyBox::ABoxOpened() {
  boxOpened += 1;
  countKey -= 1;
  RefreshKeys();
  if (countKey > 0) return;
  SetActive(obj_BtnContinue, true);
  SetActive(obj_BtnGetMoreEnable, boxOpened < 9);
  SetActive(obj_BtnGetMoreDisable, boxOpened >= 9);
}

// Three keys go to both the save and the popup, since opening a box takes one from each. Input was
// never blocked, so a failed advertisement has nothing to undo and its handler is empty.
void PopupLuckyBox::Btn_GetMore() {
  Publish(SoundCue{SoundEffect::ClickButton});
  Ref<PopupLuckyBox> self(this);
  Game().ads().ShowRewardedAd("PopupLuckyBox", "BuyKey",
                              [self] {
                                if (!self) return;
                                if (GameSave* s = MetaSave()) SatAdd(s->keyCollected, 3);
                                self->countKey += 3;
                                SetActive(self->obj_BtnGetMoreEnable, false);
                                SetActive(self->obj_BtnGetMoreDisable, true);
                                self->RefreshKeys();
                              },
                              {});
}

// The main scene loads in the flight's callback. ShowCurrency undoes the HideCurrency from Show,
// so the counters are back for the coins to fly to.
void PopupLuckyBox::Btn_Continue() {
  SceneController* sc = SceneController::instanceOrNull();
  FlyCoinsToGold(sc ? sc->rewardSpawner.get() : nullptr, [] { LoadMainScene(); });
  Game().ads().HideMRECsAds();
  Game().ads().ShowBanner();
  if (sc) sc->ShowCurrency();
  Close();
}

}  // namespace cf
