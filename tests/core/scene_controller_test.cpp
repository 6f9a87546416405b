#include "core/scene_controller.h"

#include "core/day_time.h"
#include "core/hud_fixture.h"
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

TEST_F(SceneControllerTest, APopupIsCreatedOnceAndReopenedOnTop) {
  RegisterTestPopup("PopupLose");
  RegisterTestPopup("PopupSetting");
  LoadMain();
  PopupBase* first = sc().ShowPopupLose();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetComponent<RectTransform>()->anchoredPosition, Vec2(0, 0));
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(first->tableTransform->localScale().x, 1.0f);
  PopupBase* setting = sc().ShowPopupSetting();
  EXPECT_EQ(sc().TopmostShowingPopup(), setting);

  PopupBase* again = sc().ShowPopupLose();
  EXPECT_EQ(again, first);
  EXPECT_EQ(sc().canvasPopup->transform()->childCount(), 2u);
  EXPECT_EQ(sc().TopmostShowingPopup(), first);
  // The opening replays from a scale of 0.
  EXPECT_FLOAT_EQ(first->tableTransform->localScale().x, 0.0f);
  EXPECT_TRUE(ServiceSeams::isBlockMergeControl);

  // Closing then showing at once: the close must not hide the reopened popup.
  first->Close();
  first->Show();
  StepSeconds(1.0);
  EXPECT_TRUE(first->gameObject()->activeSelf());
  EXPECT_TRUE(first->isShowing);
  first->Close();
  StepSeconds(0.3);
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_FALSE(ServiceSeams::isBlockMergeControl);
}

TEST_F(SceneControllerTest, CountersAreLayeredPerPopupKind) {
  for (const char* n : {"PopupLuckySpin", "PopupLevelRise", "PopupDailyMission", "PopupExample", "PopupEndLevel"})
    RegisterTestPopup(n);
  LoadMain();
  struct Case {
    std::function<PopupBase*(SceneController&)> show;
    bool goldOver, brickOver;
  };
  const Case cases[] = {
      {[](SceneController& s) { return s.ShowPopupLevelRise(); }, false, true},
      {[](SceneController& s) { return s.ShowPopupDailyMission(); }, true, false},
      {[](SceneController& s) { return s.ShowPopupExample(); }, true, false},  // unchanged
      {[](SceneController& s) { return s.ShowPopupLuckySpin(); }, false, false},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.show(sc()), nullptr);
    EXPECT_EQ(sc().goldOver(), c.goldOver);
    EXPECT_EQ(sc().brickOver(), c.brickOver);
  }
  ServiceSeams::Reset();
  sc().ShowPopupEndLevel(true);
  EXPECT_TRUE(ServiceSeams::Called("MaxManager.HideBanner"));
  EXPECT_TRUE(ServiceSeams::Called("MaxManager.ShowMRECsAds"));
}

TEST_F(SceneControllerTest, AKindWithoutItsTemplateLogsAndShowsNothing) {
  gm->popupSetting = {"NoSuchPopup"};
  LoadMain();
  EXPECT_EQ(sc().ShowPopupSetting(), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "ShowPopupSetting: popup template 'NoSuchPopup' is not registered"));
  EXPECT_EQ(sc().canvasPopup->transform()->childCount(), 0u);
}

TEST_F(SceneControllerTest, OfflineGiftGate) {
  RegisterTestPopup("PopupOfflineEarning");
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
    EXPECT_EQ(sc().ShowPopupOfflineEarning() != nullptr, c.shows);
    if (c.shows) {
      EXPECT_FALSE(save().offLine);
      EXPECT_EQ(save().timeLastOfflineEarningShow, HourNumber());
      save().offLine = true;  // even offline again, once per hour
      EXPECT_EQ(sc().ShowPopupOfflineEarning(), nullptr);
    }
  }
}

TEST_F(SceneControllerTest, ASceneChangeStopsTweensBeforeTheFade) {
  LoadMain();
  GameObject* thing = GameObject::Create("thing");
  bool completed = false, killed = false;
  DOMoveX(thing->transform(), 10, 0.2f).OnComplete([&] { completed = true; }).OnKill([&] { killed = true; });
  gm->ChangeScene(Scene::Main);
  EXPECT_TRUE(killed);
  EXPECT_EQ(gm->currentScene, Scene::Main);
  // Only the fade is left running, and the load follows it.
  EXPECT_EQ(TweenSystem::Current().activeCount(), 1u);
  EXPECT_TRUE(sc().img_Black->gameObject()->activeSelf());
  StepSeconds(sc().time_FadeOut + 0.1);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(ServiceSeams::Called("MaxManager.ShowBanner"));
  EXPECT_TRUE(ServiceSeams::Called("MaxManager.HideMRECsAds"));
  EXPECT_EQ(world->activeSceneName(), "Main");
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
