// The statue collection in a scene: pieces from the blocks, loading from the
// save, the timed build, the unlock counter, the camera's order, the screen's
// buttons and the reward popup's payouts.
#include "collection/collection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "collection/form_collection.h"
#include "collection/statue.h"
#include "collection_fixture.h"
#include "core/game_events.h"
#include "core/game_save.h"
#include "platform/camera.h"
#include "platform/effects.h"
#include "platform/render_scene.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace cf {
namespace {

using test::CollectionTest;

// --- pieces ---------------------------------------------------------------

class StatuePartsTest : public test::WorldTest {};

TEST_F(StatuePartsTest, BodyPartsFillInOrderLowestFirstWithTheRestOnTheLastPiece) {
  // Two body parts, children added out of order: the legs' 45 blocks and
  // the body's 50, each at a (y, z) that says where it should land.
  GameObject* go = GameObject::Create("statue");
  Statue* s = go->AddComponent<Statue>();
  s->maxProgress = 10;
  std::vector<std::pair<Transform*, Vec3>> made;
  for (const char* name : {"legs", "body"}) {
    GameObject* part = GameObject::Create(name, go->transform());
    s->bodyParts.push_back(part->transform());
    const int n = std::string(name) == "legs" ? 45 : 50;
    const float base = std::string(name) == "legs" ? 0.0f : 100.0f;
    // Reverse height order, and two depths per height, so only a sort by
    // (y, z) puts them right; x marks the creation order to check stability.
    for (int i = n - 1; i >= 0; --i) {
      GameObject* b = GameObject::Create("b", part->transform());
      b->transform()->SetLocalPosition({float(n - i), base + float(i / 2), float(1 - i % 2)});
      made.push_back({b->transform(), b->transform()->localPosition()});
    }
  }
  s->GetAllParts();
  ASSERT_EQ(s->parts.size(), 10u);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(s->parts[i].blocks.size(), 9u) << "piece " << i;
  EXPECT_EQ(s->parts[9].blocks.size(), 14u);  // 95 = 9 x 10 + 5
  std::vector<Vec3> order;
  for (const Part& p : s->parts)
    for (const auto& b : p.blocks) order.push_back(b->transform()->localPosition());
  ASSERT_EQ(order.size(), 95u);
  for (std::size_t i = 1; i < order.size(); ++i) {
    const Vec3 a = order[i - 1], b = order[i];
    const bool sameRow = a.y == b.y;
    // The legs (y below 100) all come before the body; inside a part, up by y then z.
    EXPECT_TRUE(a.y < b.y || (sameRow && a.z <= b.z)) << "block " << i;
  }
}

TEST_F(StatuePartsTest, MorePiecesThanBlocksLeavesTheEarlyPiecesEmptyNotOutOfRange) {
  GameObject* go = GameObject::Create("statue");
  Statue* s = go->AddComponent<Statue>();
  s->maxProgress = 4;
  GameObject* part = GameObject::Create("p", go->transform());
  s->bodyParts.push_back(part->transform());
  for (int i = 0; i < 3; ++i) GameObject::Create("b", part->transform());
  s->GetAllParts();
  ASSERT_EQ(s->parts.size(), 4u);
  EXPECT_EQ(s->parts[3].blocks.size(), 3u);
  EXPECT_EQ(s->blockCount(), 3u);
}

// --- loading --------------------------------------------------------------

TEST_F(CollectionTest, LoadingReadsTheSaveClampsAndAddsMissingEntries) {
  struct Case {
    const char* what;
    std::vector<SaveStatue> entries;
    int progress;        // of statue 1 after loading
    int writtenBack;     // its entry's progress after loading
    std::size_t blocks;  // shown
    bool lock;
    std::size_t entryCount;  // entries after loading (one per statue of the row)
  };
  auto done = [](int id, int p) {
    SaveStatue e(id, p);
    e.isDone = true;
    return e;
  };
  const Case cases[] = {
      {"no entry: starts at 0 and gets one", {}, 0, 0, 0, true, 2},
      {"partly built", {SaveStatue(1, 3)}, 3, 3, 12, false, 2},
      {"above the pieces: clamped and written back", {done(1, 99)}, 10, 10, 40, false, 2},
      {"negative (hand-edited): read as 0", {SaveStatue(1, -4)}, 0, 0, 0, true, 2},
  };
  for (const Case& c : cases) {
    SetEntries(c.entries);
    Open({{10, 40}, {10, 40}});
    EXPECT_EQ(statue(0).progress, c.progress) << c.what;
    ASSERT_EQ(save().SaveStatues.size(), c.entryCount) << c.what;
    EXPECT_EQ(save().SaveStatues[0].idStatue, 1) << c.what;
    EXPECT_EQ(save().SaveStatues[0].progress, c.writtenBack) << c.what;
    EXPECT_EQ(statue(0).visibleBlockCount(), c.blocks) << c.what;
    EXPECT_EQ(Active(statue(0).obj_lock), c.lock) << c.what;
    // The second statue never had an entry: it gets a fresh one, locked.
    EXPECT_EQ(save().SaveStatues[1].idStatue, 2) << c.what;
    EXPECT_FALSE(save().SaveStatues[1].isDone) << c.what;
    EXPECT_TRUE(Active(statue(1).obj_lock)) << c.what;
  }
}

// --- building -------------------------------------------------------------

TEST_F(CollectionTest, BuildDropsEachBlockInTurnWithInputHeldUntilTheEnd) {
  SetEntries({SaveStatue(1, 2)});
  save().bricks = 3;
  Open({{10, 90}});  // nine blocks a piece
  ASSERT_EQ(statue(0).visibleBlockCount(), 18u);
  const double t0 = Time::time();
  col().Build();
  // Paid for and saved before the first block falls.
  EXPECT_EQ(save().bricks, 0);
  EXPECT_EQ(save().SaveStatues[0].progress, 5);
  EXPECT_NE(stored().find("\"bricks\":0"), std::string::npos);
  EXPECT_EQ(statue(0).progress, 2);  // the statue itself follows at the end
  EXPECT_TRUE(blocked());

  std::vector<double> drops{0};  // game time of each block's appearance; the first at once
  std::size_t seen = statue(0).visibleBlockCount();
  ASSERT_EQ(seen, 19u);
  double barDone = -1;
  while (col().isBuilding() && Time::time() - t0 < 5) {
    Step();
    if (std::size_t v = statue(0).visibleBlockCount(); v != seen) {
      for (; seen < v; ++seen) drops.push_back(Time::time() - t0);
    }
    if (barDone < 0 && statue(0).progressBar->main_->localScale().x >= 0.5f - 1e-5f) barDone = Time::time() - t0;
    if (col().isBuilding()) {
      EXPECT_TRUE(blocked());
    }
  }
  const double end = Time::time() - t0;
  ASSERT_FALSE(col().isBuilding());
  ASSERT_EQ(drops.size(), 27u);
  const double frame = 1.0 / 60.0 + 1e-6;
  for (std::size_t i = 1; i < drops.size(); ++i) EXPECT_NEAR(drops[i] - drops[i - 1], 0.05, frame) << "drop " << i;
  EXPECT_NEAR(barDone, 27 * 0.05, frame);  // the fill reaches 5 / 10 with the last drop
  EXPECT_EQ(statue(0).progressBar->shownProgress(), 5);
  // The last block lands 0.05 s after it appears; the sequence ends 0.05 s after that.
  EXPECT_NEAR(end - drops.back(), 0.10, frame);
  EXPECT_EQ(statue(0).progress, 5);
  EXPECT_EQ(statue(0).visibleBlockCount(), 45u);
  EXPECT_FALSE(blocked());
}

TEST_F(CollectionTest, TooFewBricksBuildsWhatTheyPayForAndOffersMore) {
  SetEntries({SaveStatue(1, 1)});
  save().bricks = 4;
  Open({{10, 40}});
  EXPECT_TRUE(Active(form().obj_btnGetMoreBricks));
  EXPECT_FALSE(Active(form().obj_btnBuild));
  col().Build();
  ASSERT_TRUE(StepUntilBuilt());
  EXPECT_EQ(statue(0).progress, 5);
  EXPECT_FALSE(statue(0).isDone);
  EXPECT_EQ(save().bricks, 0);
  EXPECT_EQ(save().idStatueUnlock, 1);
  EXPECT_TRUE(Active(form().obj_btnGetMoreBricks));
  EXPECT_EQ(form().txt_btnGetMoreBricks->text, "+ 10");
  EXPECT_FALSE(Active(form().obj_btnBuild));
  StepSeconds(2);
  EXPECT_FALSE(rewardPopup() && rewardPopup()->isShowing);
}

TEST_F(CollectionTest, FinishingCountsTheUnlockOnceThrowsConfettiAndOpensTheRewardLater) {
  SetEntries({SaveStatue(1, 8)});
  save().bricks = 50;
  Open({{10, 20}, {10, 20}});
  std::vector<SoundEffect> heard;
  auto sub = world->events().Subscribe<SoundCue>([&](const SoundCue& c) { heard.push_back(c.effect); });
  ASSERT_TRUE(Active(form().obj_btnBuild));
  form().Btn_Build();
  EXPECT_FALSE(Active(form().obj_btnBuild));
  ASSERT_TRUE(StepUntilBuilt());
  EXPECT_EQ(save().bricks, 48);  // exactly the two pieces missing
  EXPECT_TRUE(statue(0).isDone);
  EXPECT_TRUE(save().SaveStatues[0].isDone);
  EXPECT_EQ(save().idStatueUnlock, 2);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), SoundEffect::Victory), 1);
  GameObject* confetti = col().confetti.get();
  EXPECT_FLOAT_EQ(confetti->transform()->position().x, statue(0).transform()->position().x);
  EXPECT_TRUE(confetti->GetComponent<ParticleEmitter>()->isPlaying());
  // The popup waits 1.5 s of game time.
  StepSeconds(1.4);
  EXPECT_FALSE(rewardPopup() && rewardPopup()->isShowing);
  StepSeconds(0.2);
  ASSERT_TRUE(rewardPopup() && rewardPopup()->isShowing);
  // A build asked of a finished statue (nothing missing) moves nothing.
  col().currentstatue = &statue(0);
  col().Build();
  ASSERT_TRUE(StepUntilBuilt());
  EXPECT_EQ(save().idStatueUnlock, 2);
  EXPECT_EQ(save().bricks, 48);
}

TEST_F(CollectionTest, AFinishedStatueTurnsOnlyWhileOnDisplay) {
  SetEntries({[] {
    SaveStatue e(1, 10);
    e.isDone = true;
    return e;
  }()});
  Open({{10, 20}, {10, 20}});
  // Statue 2 is the first unfinished one: the camera travels there.
  EXPECT_EQ(col().currentstatue.get(), &statue(1));
  EXPECT_FALSE(statue(0).isRotate);
  cam().MoveToStatue(0);
  StepSeconds(1);
  EXPECT_NEAR(statue(0).rotate_y, 180 + 30, 1.0);  // 30 degrees a second
  cam().MoveToStatue(1);
  EXPECT_FALSE(statue(0).isRotate);
  EXPECT_NEAR(statue(0).obj_Statue->eulerAngles().y, 180, 0.01);
}

// --- the camera -----------------------------------------------------------

TEST_F(CollectionTest, TheCameraTravelsOnlyPastFinishedStatues) {
  auto done = [](int id) {
    SaveStatue e(id, 10);
    e.isDone = true;
    return e;
  };
  SetEntries({done(1)});
  Open({{10, 20}, {10, 20}, {10, 20}});
  StepSeconds(2);
  ASSERT_EQ(cam().currentIndexStatue, 1);
  EXPECT_FALSE(cam().MoveToStatue(2));  // statue 2 is unfinished
  EXPECT_FALSE(cam().MoveToStatue(3));  // outside the row
  EXPECT_FALSE(cam().MoveToStatue(-1));
  EXPECT_EQ(cam().currentIndexStatue, 1);
  // The statue on display: no travel at all, the framing set at once.
  ASSERT_TRUE(cam().MoveToStatue(1));
  EXPECT_EQ(cam().travelSeconds(), 0.0f);
  EXPECT_FLOAT_EQ(cam().cam->fieldOfView, statue(1).zoomCam);
  EXPECT_FLOAT_EQ(cam().cam->transform()->position().y, statue(1).camY);
  // Back to the first: a real travel, at the rig's speed.
  ASSERT_TRUE(cam().MoveToStatue(0));
  EXPECT_NEAR(cam().travelSeconds(), 6.0f / cam().spdMove, 1e-4);
  StepSeconds(1);
  EXPECT_NEAR(cam().transform()->position().x, statue(0).transform()->position().x, 1e-4);
  EXPECT_FLOAT_EQ(cam().cam->fieldOfView, statue(0).zoomCam);
  // Out of the frame, out of the renderer's lists; back in view on the way there.
  EXPECT_TRUE(statue(0).obj_Statue->gameObject()->activeSelf());
  EXPECT_FALSE(statue(2).obj_Statue->gameObject()->activeSelf());
  ASSERT_TRUE(cam().MoveToStatue(1));
  StepSeconds(1);
  EXPECT_TRUE(statue(1).obj_Statue->gameObject()->activeSelf());
  EXPECT_FALSE(statue(0).obj_Statue->gameObject()->activeSelf());
}

TEST_F(CollectionTest, ArrowsStopAtTheEndsAndBeforeAnUnfinishedStatue) {
  auto done = [](int id) {
    SaveStatue e(id, 10);
    e.isDone = true;
    return e;
  };
  SetEntries({done(1), done(2), done(3)});
  Open({{10, 20}, {10, 20}, {10, 20}});
  // All done: the camera stays where Start put it, on the first.
  ASSERT_EQ(cam().currentIndexStatue, 0);
  EXPECT_FALSE(Active(form().obj_BtnLeft));
  EXPECT_TRUE(Active(form().obj_BtnRight));
  form().Btn_Right();
  form().Btn_Right();
  EXPECT_EQ(cam().currentIndexStatue, 2);
  EXPECT_TRUE(Active(form().obj_BtnLeft));
  EXPECT_FALSE(Active(form().obj_BtnRight));  // the last of the row

  SetEntries({done(1)});
  Open({{10, 20}, {10, 20}, {10, 20}});
  cam().MoveToStatue(1);
  EXPECT_TRUE(Active(form().obj_BtnLeft));
  EXPECT_FALSE(Active(form().obj_BtnRight));  // statue 2 unfinished
}

// --- the screen -----------------------------------------------------------

TEST_F(CollectionTest, GetMoreBricksUntilTheyFinishTheStatueThenBuildSpendsExactlyWhatIsMissing) {
  SetEntries({SaveStatue(1, 3)});
  save().bricks = 11;
  Open({{15, 30}});  // 12 missing
  EXPECT_TRUE(Active(form().obj_btnGetMoreBricks));
  EXPECT_EQ(form().txt_btnGetMoreBricks->text, "+ 10");
  EXPECT_FALSE(Active(form().obj_btnBuild));

  // No ad to show: nothing is paid, the screen stays as it was.
  form().Btn_GetMoreBricks();
  EXPECT_EQ(save().bricks, 11);
  EXPECT_TRUE(Active(form().obj_btnGetMoreBricks));
  EXPECT_FALSE(blocked());

  ads.grant = true;
  form().Btn_GetMoreBricks();
  EXPECT_EQ(save().bricks, 21);
  EXPECT_TRUE(ads.Called("ShowRewardedAd Collection get_more_bricks"));
  EXPECT_TRUE(Active(form().obj_btnBuild));
  EXPECT_FALSE(Active(form().obj_btnGetMoreBricks));
  EXPECT_TRUE(blocked());  // until the bricks have flown to the counter
  StepSeconds(3);
  EXPECT_FALSE(blocked());

  form().Btn_Build();
  ASSERT_TRUE(StepUntilBuilt());
  EXPECT_EQ(save().bricks, 9);
  EXPECT_TRUE(statue(0).isDone);
}

TEST_F(CollectionTest, InfoShowsTheShareBuiltAndTheMissingCountOfAnUnlockedStatue) {
  SetEntries({SaveStatue(1, 1)});
  Open({{3, 30}, {3, 30}});
  form().ShowInfoUICurrentStatue(&statue(0));
  EXPECT_EQ(form().txt_progress->text, "Complete 33%");
  EXPECT_TRUE(Active(form().obj_btnGetMoreBricks));
  EXPECT_EQ(form().txt_btnGetMoreBricks->text, "2");
  // Statue 2 is not the one being built yet.
  form().ShowInfoUICurrentStatue(&statue(1));
  EXPECT_EQ(form().txt_progress->text, "Complete 0%");
  EXPECT_FALSE(Active(form().obj_btnGetMoreBricks));
}

// --- the reward popup -----------------------------------------------------

TEST(CollectionReward, GoldGrowsWithTheSoldiersBoughtAndTheStatuesPlace) {
  struct Case {
    int bought, idStatue, multiplier, gold;
  };
  const Case cases[] = {
      {0, 1, 1, 200},  {5, 1, 1, 1725},  {5, 2, 2, 3450},  {5, 3, 2, 3450},  {5, 4, 3, 5175},   {5, 6, 3, 5175},
      {5, 7, 4, 6900}, {5, 10, 4, 6900}, {5, 11, 5, 8625}, {5, 15, 5, 8625}, {5, 16, 6, 10350}, {-3, 1, 1, 200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PopupRewardCollection::RewardMultiplier(c.idStatue), c.multiplier) << c.idStatue;
    EXPECT_EQ(PopupRewardCollection::BaseReward(c.bought) * c.multiplier, c.gold) << c.bought << " " << c.idStatue;
  }
  // A record with absurd purchase counts does not wrap the payout round.
  EXPECT_EQ(PopupRewardCollection::BaseReward(2000000000), 2147483647);
}

TEST_F(CollectionTest, RewardPaysOnceTripledForAnAdAndNothingForAFailedOne) {
  auto done = [](int id) {
    SaveStatue e(id, 3);
    e.isDone = true;
    return e;
  };
  SetEntries({done(1), done(2), done(3), SaveStatue(4, 0)});
  save().countBuyMeleeGold = 3;
  save().countBuyRangerGold = 2;
  save().gold = 100;
  Open({{3, 9}, {3, 9}, {3, 9}, {3, 9}});
  auto* p = Game().popups()->Show<PopupRewardCollection>(&statue(3));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->realReward, 5175);
  EXPECT_EQ(p->txt_GoldEarned->text, "5175");
  EXPECT_EQ(p->txt_Goldx3->text, "15525");

  p->Btn_ClaimX3();  // no ad
  EXPECT_EQ(save().gold, 100);
  EXPECT_TRUE(p->isShowing);
  EXPECT_FALSE(blocked());

  ads.grant = true;
  p->Btn_ClaimX3();
  EXPECT_TRUE(ads.Called("ShowRewardedAd collection claim_x3_gold"));
  EXPECT_EQ(save().gold, 100 + 15525);
  p->Btn_NoThanks();  // a second tap while the coins fly pays nothing more
  EXPECT_EQ(save().gold, 100 + 15525);
  StepSeconds(3);
  EXPECT_FALSE(p->isShowing);
  EXPECT_FALSE(blocked());
}

TEST_F(CollectionTest, NoThanksPaysThePlainRewardAndTheCameraMovesOn) {
  SetEntries({SaveStatue(1, 2)});
  save().bricks = 1;
  save().gold = 0;
  Open({{3, 9}, {3, 9}});
  col().Build();
  ASSERT_TRUE(StepUntilBuilt());
  StepSeconds(1.6);
  auto* p = rewardPopup();
  ASSERT_TRUE(p && p->isShowing);
  p->Btn_NoThanks();
  EXPECT_EQ(save().gold, 200);
  StepSeconds(3);
  EXPECT_FALSE(p->isShowing);
  EXPECT_EQ(col().currentstatue.get(), &statue(1));
  StepSeconds(1);
  EXPECT_NEAR(cam().transform()->position().x, statue(1).transform()->position().x, 1e-4);
}

}  // namespace
}  // namespace cf
