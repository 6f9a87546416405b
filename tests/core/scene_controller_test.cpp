#include "core/scene_controller.h"

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/day_time.h"
#include "core/game_context.h"
#include "core/game_registry.h"
#include "core/hud_fixture.h"
#include "meta/gift_popups.h"
#include "meta/offline_earning_gate.h"
#include "meta/popup_end_level.h"
#include "platform/tween.h"
#include "presentation/currency_counter.h"

namespace cf {
namespace {

using test::HudTest;

class SceneControllerTest : public HudTest {};

TEST_F(SceneControllerTest, InputBlockCountdownAndHold) {
  struct Case {
    const char* name;
    std::function<void(SceneController&)> act;
    double firstLook;  // seconds of real time after the calls
    bool onAtFirst;
    double secondLook;
    bool onAtSecond;
  };
  const Case cases[] = {
      // One countdown step uses both short blocks up: the blocker goes at 0.5 s.
      {"two short blocks", [](SceneController& s) { s.BlockInput(0.3f), s.BlockInput(0.3f); }, 0.4, true, 0.7, false},
      // A release during a timed block leaves the blocker to the countdown.
      {"timed then release", [](SceneController& s) { s.BlockInput(2.0f), s.BlockInput(false); }, 1.9, true, 2.2,
       false},
      // A hold outlives the countdown until it is released.
      {"timed then hold", [](SceneController& s) { s.BlockInput(1.0f), s.BlockInput(true); }, 1.6, true, 3.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadMain();
    c.act(sc());
    StepSeconds(c.firstLook);
    EXPECT_EQ(Active(sc().obj_BlockInput), c.onAtFirst);
    StepSeconds(c.secondLook - c.firstLook);
    EXPECT_EQ(Active(sc().obj_BlockInput), c.onAtSecond);
  }
  // The held one goes with its release.
  sc().BlockInput(false);
  EXPECT_FALSE(Active(sc().obj_BlockInput));
}

TEST_F(SceneControllerTest, InputBlockCountsInRealTime) {
  LoadMain();
  Time::SetTimeScale(0);
  sc().BlockInput(0.5f);
  StepSeconds(0.6);
  EXPECT_FALSE(Active(sc().obj_BlockInput));
  Time::SetTimeScale(1);
}

// Popup kinds of these tests only: the host's rules hold for any kind.
struct PopupA : PopupBase {};
struct PopupB : PopupBase {};
struct PopupGoldUnder : PopupBase {};
struct PopupGoldOver : PopupBase {};
struct PopupKeep : PopupBase {};
struct PopupWithArgs : PopupBase {
  int opened = 0, id = -1;
  void Open(int which) {
    ++opened;
    id = which;
    Show();
  }
};
struct PopupNobodyRegistered : PopupBase {};

TEST_F(SceneControllerTest, APopupIsCreatedOnceAndReopenedOnTop) {
  RegisterTestPopup<PopupA>("TestPopupA");
  RegisterTestPopup<PopupB>("TestPopupB");
  LoadMain();
  PopupHost& host = sc().popups;
  PopupA* first = host.Show<PopupA>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Game().popups(), &host);
  EXPECT_EQ(first->GetComponent<RectTransform>()->anchoredPosition, Vec2(0, 0));
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(first->tableTransform->localScale().x, 1.0f);
  PopupB* other = host.Show<PopupB>();
  EXPECT_EQ(sc().TopmostShowingPopup(), other);

  EXPECT_EQ(host.Show<PopupA>(), first);
  EXPECT_EQ(host.Find<PopupA>(), first);
  EXPECT_EQ(sc().canvasPopup->transform()->childCount(), 2u);
  EXPECT_EQ(sc().TopmostShowingPopup(), first);
  // The opening replays from a scale of 0.
  EXPECT_FLOAT_EQ(first->tableTransform->localScale().x, 0.0f);
  EXPECT_TRUE(Game().isBlockMergeControl);

  // Closing then showing at once: the close must not hide the reopened popup.
  first->Close();
  first->Show();
  StepSeconds(1.0);
  EXPECT_TRUE(first->gameObject()->activeSelf());
  EXPECT_TRUE(first->isShowing);
  first->Close();
  StepSeconds(0.3);
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_FALSE(Game().isBlockMergeControl);
}

TEST_F(SceneControllerTest, APopupsArgumentsGoToItsOwnOpen) {
  RegisterTestPopup<PopupWithArgs>("TestPopupWithArgs");
  LoadMain();
  PopupWithArgs* p = sc().popups.Show<PopupWithArgs>(7);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id, 7);
  EXPECT_TRUE(p->isShowing);
  EXPECT_EQ(sc().popups.Show<PopupWithArgs>(9), p);
  EXPECT_EQ(p->opened, 2);
  EXPECT_EQ(p->id, 9);
}

TEST_F(SceneControllerTest, CountersAreLayeredPerPopupKind) {
  using L = CounterLayer;
  RegisterTestPopup<PopupGoldUnder>("TestPopupGoldUnder", L::Under, L::Over);
  RegisterTestPopup<PopupGoldOver>("TestPopupGoldOver", L::Over, L::Under);
  RegisterTestPopup<PopupKeep>("TestPopupKeep");
  RegisterTestPopup<PopupA>("TestPopupA", L::Under, L::Under);
  LoadMain();
  struct Case {
    std::function<PopupBase*(PopupHost&)> show;
    bool goldOver, brickOver;
  };
  const Case cases[] = {
      {[](PopupHost& h) { return h.Show<PopupGoldUnder>(); }, false, true},
      {[](PopupHost& h) { return h.Show<PopupGoldOver>(); }, true, false},
      {[](PopupHost& h) { return h.Show<PopupKeep>(); }, true, false},  // unchanged
      {[](PopupHost& h) { return h.Show<PopupA>(); }, false, false},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.show(sc().popups), nullptr);
    EXPECT_EQ(sc().goldOver(), c.goldOver);
    EXPECT_EQ(sc().brickOver(), c.brickOver);
  }
}

TEST_F(SceneControllerTest, TheEndLevelPopupGivesTheBannerWayToTheMrec) {
  LoadMain();
  ads.Clear();
  ASSERT_NE(sc().popups.Show<PopupEndLevel>(true), nullptr);
  EXPECT_TRUE(ads.Called("HideBanner"));
  EXPECT_TRUE(ads.Called("ShowMRECsAds"));
  EXPECT_FALSE(sc().goldOver());
  EXPECT_FALSE(sc().brickOver());
}

// What a play can read of the world: every object in list order with its
// place, activity and components (type and lifecycle), and whether the
// serials still rise along the list.
std::vector<std::string> WorldSignature(World& w) {
  std::vector<std::string> out;
  uint64_t last = 0;
  bool rising = true;
  for (const auto& o : w.objects()) {
    if (!o) continue;
    std::string line = o->name + (o->activeInHierarchy() ? " on" : " off");
    if (Transform* p = o->transform()->parent()) line += " under " + p->gameObject()->name;
    Vec3 at = o->transform()->localPosition();
    line += " at " + std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z);
    for (const auto& c : o->components()) {
      line += std::string(" ") + typeid(*c).name();
      line += std::string(c->awoken() ? "A" : "") + (c->live() ? "L" : "") + (c->started() ? "S" : "");
    }
    out.push_back(line);
    rising = rising && o->serial() > last;
    last = o->serial();
  }
  out.push_back(rising ? "serials rise" : "serials out of order");
  out.push_back(std::to_string(w.componentCount()) + " components");
  return out;
}

TEST_F(SceneControllerTest, AnEndPopupShownFromASpareIsTheOneBuiltFresh) {
  auto play = [&](bool spare) {
    LoadMain();
    if (spare) {
      sc().popups.PrepareSpare<PopupEndLevel>();
      sc().popups.PrepareSpare<PopupEndLevel>();  // a second call keeps the one spare
      EXPECT_EQ(sc().popups.spareCount(), 1u);
    }
    StepSeconds(0.2);
    GameObject::Create("MadeAfterTheSpare");  // the popup must still come after it in the list
    PopupEndLevel* p = sc().popups.Show<PopupEndLevel>(true);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(sc().popups.spareCount(), 0u);
    std::vector<std::string> sig;
    // The emptied holder goes with the frame's destructions.
    for (std::string& line : WorldSignature(*world))
      if (line.rfind("PopupSpares", 0) != 0) sig.push_back(std::move(line));
    StepSeconds(0.5);  // the opening: Awake, OnEnable, Start and tweens in order
    for (std::string& line : WorldSignature(*world)) sig.push_back(std::move(line));
    if (p) sig.push_back("table scale " + std::to_string(p->tableTransform->localScale().x));
    return sig;
  };
  const std::vector<std::string> fresh = play(false);
  TearDown();  // the same start for the second play: a fresh world, save and services
  SetUp();
  const std::vector<std::string> fromSpare = play(true);
  EXPECT_EQ(fromSpare, fresh);
}

TEST_F(SceneControllerTest, AKindWithoutItsTemplateLogsAndShowsNothing) {
  LoadMain();
  EXPECT_EQ(sc().popups.Show<PopupNobodyRegistered>(), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error,
                            "ShowPopupNobodyRegistered: popup kind 'PopupNobodyRegistered' is not registered"));
  // A kind whose template is not the kind it claims shows nothing either.
  GameRegistry r;
  r.Popup<PopupB>("TestPopupBWrong", [](Transform* parent) {
    RectTransform* rt = ui::AddNode(parent, "wrong", UiLayout::Fill());
    rt->gameObject()->AddComponent<PopupA>();
    return rt->gameObject();
  });
  EXPECT_EQ(sc().popups.Show<PopupB>(), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "template 'TestPopupBWrong' has no PopupB on it"));
  Step();  // the wrong object goes at the end of the frame
  EXPECT_EQ(sc().canvasPopup->transform()->childCount(), 0u);
}

TEST_F(SceneControllerTest, OfflineGiftGate) {
  struct Case {
    int totalSession;
    bool offLine;
    int hoursSinceShown;
    bool shows;
  };
  const Case cases[] = {
      {1, true, 5, false},  // the second start never shows it, whatever the flags
      {1, false, 0, false}, {2, true, 5, true}, {2, false, 5, false}, {3, true, 0, false},  // already shown this hour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.totalSession * 100 + c.hoursSinceShown);
    LoadMain();
    save().totalSession = c.totalSession;
    save().offLine = c.offLine;
    save().timeLastOfflineEarningShow = HourNumber() - c.hoursSinceShown;
    EXPECT_EQ(OfflineEarningOffered(save()), c.shows);
    EXPECT_EQ(save().offLine, c.offLine) << "asking takes nothing";
    if (c.shows) {
      TakeOfflineEarningTurn(save());  // the popup opened
      EXPECT_FALSE(save().offLine);
      EXPECT_EQ(save().timeLastOfflineEarningShow, HourNumber());
      save().offLine = true;  // even offline again, once per hour
      EXPECT_FALSE(OfflineEarningOffered(save()));
    }
  }
}

TEST_F(SceneControllerTest, FlagsWaitForTheirPopupsToOpen) {
  // A returning player due the offline gift and the challenge's first unlock.
  // The gift's popup is in the build: it opens, and only then is its turn
  // taken. The first-unlock notice is not (yet) in this build: nothing of it
  // is used up, and the next start still offers it.
  save().totalSession = 3;
  save().offLine = true;
  save().timeLastOfflineEarningShow = HourNumber() - 5;
  save().allLevelWin = 7;
  save().isFirstTimeUnlockLevelChallenge = true;
  LoadMain();
  StepSeconds(1);
  PopupOfflineEarning* gift = sc().popups.Find<PopupOfflineEarning>();
  ASSERT_NE(gift, nullptr);
  EXPECT_TRUE(gift->isShowing);
  EXPECT_FALSE(save().offLine);
  EXPECT_EQ(save().timeLastOfflineEarningShow, HourNumber());
  EXPECT_TRUE(save().isFirstTimeUnlockLevelChallenge);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "PopupDailyChallenge"));
  LoadMain();
  EXPECT_FALSE(OfflineEarningOffered(save())) << "once per hour";
  EXPECT_TRUE(save().isFirstTimeUnlockLevelChallenge);
}

TEST_F(SceneControllerTest, ASceneChangeStopsTweensBeforeTheFade) {
  LoadMain();
  GameObject* thing = GameObject::Create("thing");
  bool completed = false, killed = false;
  DOMoveX(thing->transform(), 10, 0.2f).OnComplete([&] { completed = true; }).OnKill([&] { killed = true; });
  gm->ChangeScene(Scene::Main);
  EXPECT_TRUE(killed);
  EXPECT_EQ(Game().currentScene, Scene::Main);
  // Only the fade is left running, and the load follows it.
  EXPECT_EQ(TweenSystem::Current().activeCount(), 1u);
  EXPECT_TRUE(sc().img_Black->gameObject()->activeSelf());
  StepSeconds(sc().time_FadeOut + 0.1);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(ads.Called("ShowBanner"));
  EXPECT_TRUE(ads.Called("HideMRECsAds"));
  EXPECT_EQ(world->activeSceneName(), "Main");
}

TEST_F(SceneControllerTest, AChangeToASceneNotInTheBuildIsRefusedBeforeTheFade) {
  // Whatever this build has, the collection scene is taken out for the test.
  std::optional<SceneBuilder> kept;
  if (const SceneBuilder* b = SceneManager::Find("Collection")) kept = *b;
  SceneManager::Unregister("Collection");
  LoadMain();
  GameObject* thing = GameObject::Create("thing");
  bool killed = false;
  DOMoveX(thing->transform(), 10, 5.0f).OnKill([&] { killed = true; });
  // The HUD's statue button, with no collection in this build.
  form().Btn_Collection();
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "scene 'Collection' is not in this build; staying in Main"));
  EXPECT_FALSE(killed) << "nothing of the scene is stopped";
  EXPECT_EQ(Game().currentScene, Scene::Main);
  StepSeconds(sc().time_FadeOut + 0.5);
  EXPECT_FALSE(sc().img_Black->gameObject()->activeSelf()) << "no fade left over the screen";
  EXPECT_EQ(world->activeSceneName(), "Main");
  // A scene that is there still changes as ever.
  Game().ChangeScene(Scene::Main);
  EXPECT_TRUE(sc().img_Black->gameObject()->activeSelf());
  if (kept) SceneManager::Register("Collection", *kept);
}

TEST_F(SceneControllerTest, ASecondSceneChangeDuringTheFadeIsIgnored) {
  LoadMain();
  Game().ChangeScene(Scene::Main);
  Game().ChangeScene(Scene::Loading);  // a double tap on a button that changes scenes
  EXPECT_EQ(Game().currentScene, Scene::Main);
  EXPECT_TRUE(Log::Contains(LogLevel::Warning, "already changing scene; Loading ignored"));
  StepSeconds(sc().time_FadeOut + 0.1);
  EXPECT_EQ(world->activeSceneName(), "Main");
  // Once the load was asked for, the next change goes ahead.
  Game().ChangeScene(Scene::Main);
  StepSeconds(sc().time_FadeOut + 0.1);
  EXPECT_EQ(Log::Count("already changing scene"), 1u);
}

TEST_F(SceneControllerTest, HideUiButtonTogglesTheWholeUi) {
  LoadMain();
  sc().Btn_hideUI();
  EXPECT_EQ(sc().canvasGroup->alpha, 0.0f);
  sc().Btn_hideUI();
  EXPECT_EQ(sc().canvasGroup->alpha, 1.0f);
}

TEST_F(SceneControllerTest, ASecondControllerDestroysItself) {
  LoadMain();
  SceneController* first = &sc();
  GameObject* extra = GameObject::Create("extra");
  extra->AddComponent<SceneController>();
  Step();
  EXPECT_EQ(SceneController::instanceOrNull(), first);
  EXPECT_EQ(GameObject::Find("extra"), nullptr);
}

}  // namespace
}  // namespace cf
