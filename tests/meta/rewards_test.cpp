// End-of-level payouts and the popups that lead back into the game, on a
// main scene built by the boot scenes (real popup templates, real host).
#include <gtest/gtest.h>

#include <limits>

#include "arena/arena.h"
#include "combat/soldier_base.h"
#include "core/data_manager.h"
#include "core/game_events.h"
#include "core/game_save.h"
#include "core/hud_fixture.h"
#include "meta/meta_popups.h"
#include "meta/popup_end_level.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "services/max_manager.h"

namespace cf {
namespace {

using test::Heard;

// Everything is public because the lambdas in ThreeKeysDivertEveryClaimToTheLuckyBoxButNotTryAgain
// work on a RewardsTest reference. A derived test class may not reach protected base members that
// way. The helpers open a popup or prepare the state it reads, and the tests then compare the
// popup with the save.
class RewardsTest : public test::HudTest {
 public:
  using HudTest::ads;
  using HudTest::sc;
  // The popups' own rules, with ads decided by the recording service
  // (ads.grant) rather than the advertisement manager's network.
  void SetUp() override {
    HudTest::SetUp();
    if (MaxManager* m = MaxManager::instanceOrNull()) Destroy(m->gameObject());
    // One frame passes so that the removal is done before the test body opens a popup.
    Step();
  }
  // Looked up again on each call and not checked, so a DataManager must be alive.
  GameSave& save() { return *DataManager::instanceOrNull()->gameSave; }
  int gold() { return save().gold; }
  PopupEndLevel* EndLevel(bool win) { return sc().popups.Show<PopupEndLevel>(win); }
  // An enemy army of `base` health with `left` of it standing.
  void EnemyArmy(int base, int left) {
    // Reuses an arena left by an earlier call, so that a test may set a new army without a second
    // Arena.
    Arena* a = Arena::instanceOrNull();
    if (!a) a = GameObject::Create("Arena")->AddComponent<Arena>();
    a->enemyInArena.clear();
    GameObject* go = GameObject::Create("enemy");
    SoldierBase* e = go->AddComponent<SoldierBase>();
    e->health = left;
    a->enemyInArena.push_back(e);
    // The unit carries only the health that is left. The full health is set here by hand, because
    // the payout compares the two: base 1000 with 600 left is a damage share of 0.4.
    a->totalEnemyHPBase = base;
  }
  void PutIndicator(PopupEndLevel& p, float x) {
    // The tween has to stop first, or the next frame would move the indicator off the position the
    // test chose. ReadBar then works out the bonus and the texts from the new position, as no
    // sweep is running to do it.
    p.indicatorTween.Pause();
    Vec3 l = p.indicatorTransform->localPosition();
    p.indicatorTransform->SetLocalPosition({x, l.y, l.z});
    p.ReadBar();
  }
};

TEST_F(RewardsTest, BarSegmentsIncludeTheirLowerBound) {
  // With a width of 500 a segment is 100 wide, so the borders lie at -150, -50, 50 and 150. A
  // border belongs to the segment on its right: -150.01 still gives 2 with light 4, while -150
  // gives 3 with light 3. The lights count down from left to right, and both outer ends of the bar
  // still pay 2.
  const float w = 500, a = w / 5;
  struct Case {
    float x;
    float bonus;
    int light;
  } cases[] = {
      {-2.5f * a, 2, 4},         {-1.5f * a - 0.01f, 2, 4}, {-1.5f * a, 3, 3},
      {-0.5f * a - 0.01f, 3, 3}, {-0.5f * a, 5, 2},         {0.5f * a - 0.01f, 5, 2},
      {0.5f * a, 3, 1},          {1.5f * a, 2, 0},          {2.5f * a, 2, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a call that leaves the light unwritten fails.
    int light = -1;
    EXPECT_EQ(PopupEndLevel::BonusAt(c.x, w, &light), c.bonus) << c.x;
    EXPECT_EQ(light, c.light) << c.x;
  }
}

// Both rows fit 200 gold for the first win and 300 more for each further one: 200 + 9 x 300 =
// 2900. The payout uses the count from before the win, although opening the popup also raises that
// count.
TEST_F(RewardsTest, WinsPayByTheWinCountAndAdvanceTheLevel) {
  struct Case {
    int allLevelWin, pay;
  } cases[] = {{1, 200}, {10, 2900}};
  for (const Case& c : cases) {
    save().allLevelWin = c.allLevelWin;
    save().level = c.allLevelWin;
    // Not zero, so that the reset to 0 checked below can be seen.
    save().amountLoseCurrentLevel = 2;
    LoadMain();
    PopupEndLevel* p = EndLevel(true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->goldEarned, c.pay);
    EXPECT_EQ(save().allLevelWin, c.allLevelWin + 1);
    EXPECT_EQ(save().level, c.allLevelWin + 1);
    EXPECT_EQ(save().amountLoseCurrentLevel, 0);
    EXPECT_TRUE(p->victory_btn->activeSelf());
    EXPECT_FALSE(p->lose_btn->activeSelf());
    // Opening again while showing counts nothing twice.
    EndLevel(true);
    EXPECT_EQ(save().allLevelWin, c.allLevelWin + 1);
  }
}

// At five wins the full reward is 200 + 4 x 300 = 1400. The enemy lost 400 of 1000 health, so the
// battle pays 0.4 x 1400 = 560. The bar then shows 560 times its bonus: 1120 for 2, 1680 for 3 and
// 2800 for 5.
TEST_F(RewardsTest, ALostBattlePaysTheDamageShareAndTheBarMultipliesIt) {
  save().allLevelWin = 5;
  LoadMain();
  EnemyArmy(1000, 600);
  // Has to listen before the popup opens, since the cue is sent while it opens.
  Heard<SoundCue> sounds;
  PopupEndLevel* p = EndLevel(false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->goldEarned, 560);
  // A loss leaves the win count alone and adds one to the losses of the current level.
  EXPECT_EQ(save().allLevelWin, 5);
  EXPECT_EQ(save().amountLoseCurrentLevel, 1);
  EXPECT_TRUE(p->lose_btn->activeSelf());
  EXPECT_EQ(sounds.count([](const SoundCue& c) { return c.effect == SoundEffect::Lose; }), 1u);
  // The segment width is taken from the real bar, so the cases hold for whatever width the
  // template has.
  const float a = p->barWidth() / 5;
  struct Case {
    float x;
    const char* shown;
  } cases[] = {{-2 * a, "1120"}, {-a, "1680"}, {0, "2800"}, {2.5f * a, "1120"}};
  for (const Case& c : cases) {
    PutIndicator(*p, c.x);
    EXPECT_NE(p->goldInLoseLevel->text.find(c.shown), std::string::npos) << p->goldInLoseLevel->text;
    EXPECT_NE(p->goldInClaimButton->text.find(c.shown), std::string::npos);
  }
}

// The win count is above zero, so a payout of 0 can only come from the damage share: (1000 - 1000)
// / 1000.
TEST_F(RewardsTest, FullEnemyHealthLeftPaysNothing) {
  save().allLevelWin = 5;
  LoadMain();
  EnemyArmy(1000, 1000);
  EXPECT_EQ(EndLevel(false)->goldEarned, 0);
}

TEST_F(RewardsTest, NoThanksAppearsAfterThreeRealSecondsEvenWhenPaused) {
  LoadMain();
  PopupEndLevel* p = EndLevel(true);
  Time::SetTimeScale(0);
  // 2.8 s is just short of the three seconds and the next 0.4 s goes past them, with the time
  // scale at 0 throughout.
  StepSeconds(2.8);
  EXPECT_FALSE(p->noThanksButtonObj->activeSelf());
  StepSeconds(0.4);
  EXPECT_TRUE(p->noThanksButtonObj->activeSelf());
  // The bar kept sweeping in real time as well.
  EXPECT_NE(p->indicatorTransform->localPosition().x, -p->barWidth() / 2);
  // The time scale is static state and would otherwise outlive this test body.
  Time::SetTimeScale(1);
}

TEST_F(RewardsTest, InterstitialsAfterWinsAndRoadLosses) {
  // Wins: none after the first win of a new save, one from the second on.
  for (int wins : {1, 2}) {
    save().allLevelWin = wins;
    LoadMain();
    // Cleared after the scene has loaded, so that only calls made by opening the popup are
    // counted.
    ads.Clear();
    ads.grant = false;
    EndLevel(true);
    EXPECT_EQ(ads.Called("ShowInterstitial"), wins >= 2) << wins;
  }
  // Road: the 2nd and 4th loss of a level, only once three levels are won.
  struct Case {
    int allLevelWin, lostBefore;
    bool ad;
  } cases[] = {{3, 0, false}, {3, 1, true}, {3, 2, false}, {3, 3, true}, {2, 1, false}};
  // Opening PopupLose adds the loss before the ad is decided. With lostBefore 1 it is the 2nd loss
  // and shows an ad, with 2 it is the 3rd and shows none. The last row is a 2nd loss too, but with
  // only two wins.
  for (const Case& c : cases) {
    save().allLevelWin = c.allLevelWin;
    save().amountLoseCurrentLevel = c.lostBefore;
    LoadMain();
    ads.Clear();
    ads.grant = false;
    sc().popups.Show<PopupLose>();
    EXPECT_EQ(save().amountLoseCurrentLevel, c.lostBefore + 1);
    EXPECT_EQ(ads.Called("ShowInterstitial Revive"), c.ad) << c.allLevelWin << " " << c.lostBefore;
  }
}

// The gold is paid at once, while the scene change waits for the coin animation. The first win is
// worth 200 and the middle of the bar multiplies by 5, which gives 1000.
TEST_F(RewardsTest, ClaimWithAnAdPaysTheMultiplierAndLoadsTheNextLevel) {
  LoadMain();
  PopupEndLevel* p = EndLevel(true);
  int before = gold();
  PutIndicator(*p, 0);
  ads.grant = true;
  // The popup is destroyed with its scene. The Ref turns false then, whereas the raw pointer would
  // dangle.
  Ref<PopupEndLevel> ref(p);
  p->ClaimButton();
  EXPECT_EQ(gold(), before + 5 * 200);
  EXPECT_TRUE(ref) << "the scene changes only after the coins have flown";
  StepSeconds(3);
  EXPECT_FALSE(ref) << "the next level's scene replaces this one";
  EXPECT_EQ(save().level, 2);
  EXPECT_TRUE(ads.Called("ShowRewardedAd PopupEndLevel MultiGold"));
}

// ads.grant is not set here, so the test relies on the fixture refusing ads until told otherwise.
TEST_F(RewardsTest, AFailedAdPaysNothingAndResumesTheBar) {
  LoadMain();
  PopupEndLevel* p = EndLevel(true);
  int before = gold();
  p->ClaimButton();
  EXPECT_EQ(gold(), before);
  // Read right after the refused claim. A bar still held by the claim would be at the same place
  // 0.2 s later.
  float x = p->indicatorTransform->localPosition().x;
  StepSeconds(0.2);
  EXPECT_NE(p->indicatorTransform->localPosition().x, x);
  EXPECT_TRUE(p->isShowing);
}

TEST_F(RewardsTest, ThreeKeysDivertEveryClaimToTheLuckyBoxButNotTryAgain) {
  struct Case {
    const char* name;
    std::function<void(RewardsTest&)> act;
    bool luckyBox;
  } cases[] = {
      {"no thanks after a win", [](RewardsTest& t) { t.EndLevel(true)->NoThanksButton(); }, true},
      {"no thanks after a loss",
       [](RewardsTest& t) {
         t.EnemyArmy(100, 50);
         t.EndLevel(false)->NoThanksButton();
       },
       true},
      {"skip after a lost battle",
       [](RewardsTest& t) {
         // Granted inside the action because the loop below switches grants off just before it
         // calls act.
         t.ads.grant = true;
         t.EnemyArmy(100, 50);
         t.EndLevel(false)->Btn_SkipLevel();
       },
       true},
      {"skip on the road",
       [](RewardsTest& t) {
         t.ads.grant = true;
         t.sc().popups.Show<PopupLose>()->Btn_SkipLevel();
       },
       true},
      {"try again", [](RewardsTest& t) { t.sc().popups.Show<PopupLose>()->Btn_TryAgain(); }, false},
  };
  for (const Case& c : cases) {
    // Set again for each row, since a lucky box opened by the row before takes keys out of the
    // save.
    save().keyCollected = 3;
    save().allLevelWin = 2;
    LoadMain();
    ads.Clear();
    ads.grant = false;
    c.act(*this);
    StepSeconds(2);
    PopupBase* box = sc().popups.Find<PopupLuckyBox>();
    // Find may return null, as in the "try again" row, so the pointer is tested before isShowing.
    EXPECT_EQ(box != nullptr && box->isShowing, c.luckyBox) << c.name;
  }
}

TEST_F(RewardsTest, SkipLevelCountsTheSkipOnlyWhenTheAdIsWatched) {
  save().allLevelWin = 4;
  save().level = 4;
  LoadMain();
  auto* lose = sc().popups.Show<PopupLose>();
  lose->Btn_SkipLevel();
  EXPECT_EQ(save().level, 4);
  ads.grant = true;
  lose->Btn_SkipLevel();
  EXPECT_EQ(save().level, 5);
  EXPECT_EQ(save().allLevelWin, 5);
  // Opening PopupLose had raised this to 1, and the granted skip clears it like a win does.
  EXPECT_EQ(save().amountLoseCurrentLevel, 0);
}

class LevelRiseTest : public RewardsTest {
 protected:
  PopupLevelRise* Open() { return sc().popups.Show<PopupLevelRise>(); }
  // A missing object counts as switched off, so EXPECT_FALSE(On(...)) also passes when the
  // reference is empty.
  static bool On(const Ref<GameObject>& g) { return g && g->activeSelf(); }
};

TEST_F(LevelRiseTest, MilestoneClaimButtons) {
  save().allLevelWin = 9;
  LoadMain();
  PopupLevelRise* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->listShowReward.size(), 10u);
  LevelReward& first = *p->listShowReward[0];  // level 4, reached
  LevelReward& third = *p->listShowReward[2];  // level 12, on the way
  EXPECT_TRUE(On(first.obj_Claim));
  EXPECT_TRUE(On(first.obj_ClaimAds));
  EXPECT_FALSE(On(first.obj_CannotClaim));
  EXPECT_FALSE(On(third.obj_Claim));
  EXPECT_TRUE(On(third.obj_CannotClaim));
  EXPECT_FLOAT_EQ(third.fillImage->fillAmount, 0.7f);
  EXPECT_EQ(third.txt_currentLevel->text, "Lvl.9");
  // Row 4 is level 20. With nine wins even the milestone before it, level 16, is still ahead, so
  // its bar is empty.
  EXPECT_FLOAT_EQ(p->listShowReward[4]->fillImage->fillAmount, 0.0f);

  int before = gold();
  first.Claim();
  StepSeconds(2);
  EXPECT_EQ(gold(), before + first.coin);
  EXPECT_TRUE(save().levelRewardCollected[0]);
  EXPECT_FALSE(On(first.obj_Claim));
  EXPECT_TRUE(On(first.obj_ClaimAds));

  first.ClaimAds();  // no ad: nothing paid, the button stays
  StepSeconds(2);
  EXPECT_EQ(gold(), before + first.coin);
  EXPECT_TRUE(On(first.obj_ClaimAds));
  ads.grant = true;
  first.ClaimAds();
  StepSeconds(2);
  // The plain claim paid the coin once and the ad claim adds it three times more, which makes 4 in
  // all.
  EXPECT_EQ(gold(), before + 4 * first.coin);
  EXPECT_FALSE(On(first.obj_Claim));
  EXPECT_FALSE(On(first.obj_ClaimAds));
  EXPECT_FALSE(sc().isBlockInput);
}

TEST_F(LevelRiseTest, MilestoneZeroIsTheBottomRow) {
  LoadMain();
  PopupLevelRise* p = Open();
  Transform* parent = p->levelRewardParent.get();
  // The list is indexed from the lowest milestone up while the children run from top to bottom, so
  // index 0 has to be the last child.
  EXPECT_EQ(parent->GetChild(parent->childCount() - 1), p->listShowReward[0]->transform());
}

TEST_F(LevelRiseTest, TheLatestReachedMilestoneOpensInView) {
  struct Case {
    int wins;
    std::size_t row;  // the milestone reached last
  } cases[] = {{5, 0}, {9, 1}, {23, 4}, {40, 9}};
  // Milestones come every 4 levels, so the row is wins / 4 - 1: 23 wins have reached level 20,
  // which is row 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wins);
    save().allLevelWin = c.wins;
    LoadMain();
    PopupLevelRise* p = Open();
    StepSeconds(1);  // opened, scrolled and laid out
    auto* view = p->scrollRect->GetComponent<RectTransform>();
    auto* claim = p->listShowReward[c.row]->obj_Claim->GetComponent<RectTransform>();
    ASSERT_TRUE(p->listShowReward[c.row]->obj_Claim->activeSelf());
    Vec2 v[4], b[4];
    view->GetWorldCorners(v);
    claim->GetWorldCorners(b);
    // Corner 0 is the bottom left and corner 1 the top left. Half a unit is allowed for rounding
    // in the layout.
    EXPECT_GE(b[0].y, v[0].y - 0.5f) << "the claim button's bottom is below the list";
    EXPECT_LE(b[1].y, v[1].y + 0.5f) << "the claim button's top is above the list";
  }
  // The position itself: centred where it can be, clamped at both ends, whole list in view.
  EXPECT_FLOAT_EQ(PopupLevelRise::ScrollPosition(0, 10, 200, 16, 760), 0.0f);
  EXPECT_FLOAT_EQ(PopupLevelRise::ScrollPosition(40, 10, 200, 16, 760), 1.0f);
  EXPECT_FLOAT_EQ(PopupLevelRise::ScrollPosition(400, 10, 200, 16, 760), 1.0f);
  // Three rows need 3 x 200 + 2 x 16 = 632, which fits into 760, so there is nothing to scroll.
  EXPECT_FLOAT_EQ(PopupLevelRise::ScrollPosition(8, 3, 200, 16, 760), 1.0f);
}

TEST(LevelRiseContent, ShippedTableAndBrokenOnes) {
  ContentReport r;
  auto rows = LoadLevelRise(ContentPath("level_rise.json"), r);
  EXPECT_TRUE(r.ok());
  ASSERT_EQ(rows.size(), 10u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].level, 4 * int(i + 1));
    if (i) {
      EXPECT_GT(rows[i].coin, rows[i - 1].coin);
    }
  }
  ContentReport box;
  EXPECT_EQ(LoadLuckyBox(ContentPath("lucky_box.json"), box).size(), 9u);
  EXPECT_TRUE(box.ok());
  ContentReport missing;
  // An unreadable file yields a full built-in table and a failed report, so callers still get ten
  // rows to index.
  EXPECT_EQ(LoadLevelRise("/nonexistent/level_rise.json", missing).size(), 10u);
  EXPECT_FALSE(missing.ok());
  ContentReport missingBox;
  EXPECT_EQ(LoadLuckyBox("/nonexistent/lucky_box.json", missingBox).size(), 9u);
  EXPECT_FALSE(missingBox.ok());
}

class LuckyBoxTest : public RewardsTest {
 protected:
  PopupLuckyBox* Open() { return sc().popups.Show<PopupLuckyBox>(); }
  static bool On(const Ref<GameObject>& g) { return g && g->activeSelf(); }
};

TEST_F(LuckyBoxTest, BestPrize) {
  EXPECT_EQ(PopupLuckyBox::BestPrice(0), 500);
  EXPECT_EQ(PopupLuckyBox::BestPrice(4), 3550);
  save().countBuyMeleeGold = 3;
  save().countBuyRangerGold = 1;
  LoadMain();
  PopupLuckyBox* p = Open();
  // The test does not assume which box holds the best prize, so it looks through them all. Three
  // melee and one ranged purchase make four, the count behind 3550.
  int best = 0;
  for (auto& b : p->boxes) best = std::max(best, b->GoldAmount());
  EXPECT_EQ(best, 3550);  // the 1.0 factor
}

// The popup spends up to three saved keys per opening, which leaves 1 of 4. Keys from ads go to
// the popup's own countKey and never reach the save, so that 1 is still there at the end.
TEST_F(LuckyBoxTest, KeysOpenBoxesAndRefillsLastUntilNine) {
  save().keyCollected = 4;
  LoadMain();
  PopupLuckyBox* p = Open();
  int before = gold();
  int paid = 0;
  for (int i = 0; i < 3; ++i) {
    paid += p->boxes[std::size_t(i)]->GoldAmount();
    p->boxes[std::size_t(i)]->Btn_OpenBox();
  }
  p->boxes[0]->Btn_OpenBox();  // an opened box takes no key
  p->boxes[3]->Btn_OpenBox();  // no key left
  EXPECT_EQ(gold(), before + paid);
  EXPECT_EQ(save().keyCollected, 1);
  EXPECT_TRUE(On(p->obj_BtnContinue));
  EXPECT_TRUE(On(p->obj_BtnGetMoreEnable));

  p->Btn_GetMore();  // no ad: no keys
  EXPECT_EQ(p->countKey, 0);
  ads.grant = true;
  for (int refill = 0; refill < 2; ++refill) {
    p->Btn_GetMore();
    EXPECT_EQ(p->countKey, 3);
    // The first refill opens boxes 3 to 5 and the second boxes 6 to 8, so each key meets a closed
    // box.
    for (int i = 0; i < 3; ++i) p->boxes[std::size_t(3 + refill * 3 + i)]->Btn_OpenBox();
  }
  EXPECT_EQ(p->boxOpened, 9);
  EXPECT_FALSE(On(p->obj_BtnGetMoreEnable));
  EXPECT_TRUE(On(p->obj_BtnGetMoreDisable));
  EXPECT_EQ(save().keyCollected, 1);

  Ref<PopupLuckyBox> ref(p);
  p->Btn_Continue();
  EXPECT_FALSE(p->isShowing);
  StepSeconds(3);
  EXPECT_FALSE(ref) << "the next level's scene replaces this one";
}

// Counters and balances at the top of their range (as a damaged or edited
// record could leave them in memory): a win, a loss and a multiplied payout
// saturate instead of overflowing (UBSan would abort), and gold never wraps.
TEST_F(RewardsTest, CountersAtTheirLimitsSaturate) {
  const int32_t kTop = std::numeric_limits<int32_t>::max();
  save().allLevelWin = kTop;
  save().level = kTop;
  save().TrackRetryCurrentLevel = kTop;
  // Only 10 below the top, so that adding the payout would wrap if it were not capped.
  save().gold = kTop - 10;
  LoadMain();
  PopupEndLevel* p = EndLevel(true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->goldEarned, kTop);
  EXPECT_EQ(save().allLevelWin, kTop);
  EXPECT_EQ(save().level, kTop);
  PutIndicator(*p, 0);  // x5 of the largest reward
  ads.grant = true;
  p->ClaimButton();
  EXPECT_EQ(gold(), kTop);
  // Closed first, because showing the popup again while it is open does not count a new result.
  p->Close();
  save().amountLoseCurrentLevel = kTop;
  EnemyArmy(1000, 1);
  PopupEndLevel* lost = EndLevel(false);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(save().amountLoseCurrentLevel, kTop);
  // A product that had wrapped would show up here as a negative payout.
  EXPECT_GE(lost->goldEarned, 0);
}

}  // namespace
}  // namespace cf
