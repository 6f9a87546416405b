/*
 * Checks how the driver's tap, pointer, until and print commands meet real UI, using a small
 * hand-built screen instead of the game's own. The fixture boots the app, swaps the test screen in
 * as the current scene and then builds the driver. Scripts press the buttons, whose callbacks
 * count into one global that the tests read back. That global and the screen size outlive a single
 * test, so the fixture resets both.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/app.h"
#include "app/driver.h"
#include "backends/headless/headless_backend.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "test_support.h"

namespace cf {
namespace {

// A small screen laid out the way the game's screens are built.
constexpr UiLayout kPlay = UiLayout::At({0.5f, 0}, {0, 300}, {500, 160});
constexpr UiLayout kLocked = UiLayout::Centre({0, 300}, {400, 140});
// On the 1080x1920 screen the centre is (540, 960), so this offset puts the toggle at (240, 660),
// covering 180..300 by 600..720.
constexpr UiLayout kSound = UiLayout::Centre({-300, -300}, {120, 120});
constexpr UiLayout kResult = UiLayout::Centre({0, 0}, {800, 600});
constexpr UiLayout kBack = UiLayout::Centre({0, -150}, {300, 120});

// Click counts, kept outside the scene because the build function takes no arguments and the
// callbacks need somewhere to report.
struct TestScreen {
  int starts = 0, backs = 0;
};
TestScreen g_screen;

// Creation order is part of the test: the result panel is made first, so the play button's
// callback can capture it and later siblings lie on top of it.
void BuildTestScreen() {
  GameObject* form = ui::AddCanvas("canvasForm", 0);
  Transform* f = form->transform();
  RectTransform* result = ui::AddNode(f, "Panel_Result", kResult);
  ui::AddButton(
      f, "Btn_Play", kPlay, {"RoundedRect", Color{0.2f, 0.7f, 0.3f, 1}, "<color=yellow>PLAY</color>"},
      [result] {
        ++g_screen.starts;
        result->gameObject()->SetActive(true);
      },
      "Btn_Start");
  // Has no callback and is not interactable, so a tap must be refused and `print ui` must leave it
  // out.
  ui::AddButton(f, "Btn_Locked", kLocked, {"RoundedRect", Color::White(), "Locked"}, {})->interactable = false;
  ui::AddToggle(f, "toggle_Sound", kSound, true);
  ui::AddImage(result->transform(), "Bg", UiLayout::Fill(), "RoundedRect");
  ui::AddButton(result->transform(), "Btn_Back", kBack, {"RoundedRect", Color::White(), "Back"},
                [] { ++g_screen.backs; });
  // Hiding the panel hides its children too, so Btn_Back cannot be found until Play has been
  // clicked.
  result->gameObject()->SetActive(false);
  // Order 100 puts this canvas above the form at 0. The blocker starts inactive and lets presses
  // through until a test turns it on.
  GameObject* block = ui::AddCanvas("canvasBlock", 100);
  ui::AddBlocker(block->transform(), "obj_BlockInput")->gameObject()->SetActive(false);
}

class DriverUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Screen::SetSize(1080, 1920);
    g_screen = {};
    AppOptions o;
    o.settingsFile = test::OfflineSettings();
    o.headless = true;
    o.seed = 1;
    app = std::make_unique<App>(o, std::make_unique<HeadlessBackend>());
    std::string error;
    ASSERT_TRUE(app->Boot(error)) << error;
    SceneManager::Register("UiTestScreen", BuildTestScreen);
    // Requesting and applying the load back to back replaces the boot scene at once, without
    // running frames, so the objects exist before the driver is built.
    app->world().RequestSceneLoad("UiTestScreen");
    app->world().ApplyPendingSceneLoad();
    driver = std::make_unique<Driver>(*app, out, err);
  }
  // The driver is built on the app, so it is released first. The screen size is put back because
  // one test changes it.
  void TearDown() override {
    driver.reset();
    app.reset();
    Screen::SetSize(1080, 1920);
  }
  // Clears the error stream so a check sees just this run's message; the output stream keeps
  // growing.
  int Run(const std::string& script) {
    std::istringstream in(script);
    err.str("");
    return driver->Run(in, "t.txt");
  }
  std::ostringstream out, err;
  std::unique_ptr<App> app;
  std::unique_ptr<Driver> driver;
};

// Play is tapped once by handler name and once by object name, giving 2 starts, and Back once.
// Nothing hides the panel again, so on the later sizes the wait for it passes immediately.
TEST_F(DriverUiTest, TapReachesTheClickByNameOrHandler) {
  for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1080, 2340}, std::pair{1536, 2048}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Screen::SetSize(w, h);
    g_screen = {};
    EXPECT_EQ(Run("until active=Btn_Start 1\ntap Btn_Start\nuntil active=Panel_Result 1\ntap Btn_Back\ntap Btn_Play\n"),
              0)
        << err.str();
    EXPECT_EQ(g_screen.starts, 2);
    EXPECT_EQ(g_screen.backs, 1);
  }
}

// The toggle starts on. A drift of a few pixels within it still counts as a click and turns it
// off; releasing at (700, 1500), outside it, leaves it off.
TEST_F(DriverUiTest, RawPointerCommandsRouteLikeAFinger) {
  // Btn_Locked sits at the reference centre + 300; toggle_Sound at (240, 660).
  EXPECT_EQ(Run("press 240 660\nmove 242 661\nrelease\n"), 0) << err.str();
  Toggle* sound = GameObject::Find("toggle_Sound")->GetComponent<Toggle>();
  EXPECT_FALSE(sound->isOn());
  // Pressing the toggle and sliding off it before release does not switch it.
  EXPECT_EQ(Run("press 240 660\nmove 700 1500\nrelease\n"), 0) << err.str();
  EXPECT_FALSE(sound->isOn());
}

TEST_F(DriverUiTest, TapRefusesWhatAFingerCouldNotPress) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"tap Btn_Nothing\n", "t.txt:1: tap Btn_Nothing: no active UI object or handler named 'Btn_Nothing'"},
      {"tap Btn_Back\n", "no active UI object or handler named 'Btn_Back'"},  // its panel is hidden
      {"tap Btn_Locked\n", "'Btn_Locked' is not interactable"},
      {"tap Bg\n", "no active UI object or handler named 'Bg'"},  // hidden as well
      {"tap\n", "usage: tap NAME"},
      {"until active= 1\n", "usage: until active=NAME"},
      {"until active=Panel_Result 0.2\n", "timed out after 0.2 s"},
      {"until active=Btn_Back 0.2\n", "timed out after 0.2 s"},  // a handler counts only while shown
  };
  // A refused tap or a timed-out wait leaves the screen unchanged, so the cases can share it.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.script), 1) << c.script;
    EXPECT_NE(err.str().find(c.error), std::string::npos) << c.script << " got: " << err.str();
  }
  // A blocker over the screen: the tap names it and presses nothing.
  GameObject* blocker = nullptr;
  // Searches the world's own object list, which reaches the blocker while it is still inactive.
  for (const auto& o : app->world().objects())
    if (o->name == "obj_BlockInput") blocker = o.get();
  ASSERT_NE(blocker, nullptr);
  blocker->SetActive(true);
  EXPECT_EQ(Run("tap Btn_Start\n"), 1);
  // The script asked for the handler Btn_Start, but the message names the object it resolved to,
  // Btn_Play.
  EXPECT_NE(err.str().find("'Btn_Play' is covered by 'obj_BlockInput'"), std::string::npos) << err.str();
  EXPECT_EQ(g_screen.starts, 0);
  blocker->SetActive(false);
  EXPECT_EQ(Run("tap Btn_Start\n"), 0) << err.str();
  EXPECT_EQ(g_screen.starts, 1);
  // Slid off the screen (a popup's closed position): refused.
  GameObject::Find("Btn_Play")->GetComponent<RectTransform>()->anchoredPosition.x = 2000;
  // The button is anchored at x = 540, so an offset of 2000 puts it at 2540, far beyond the
  // 1080-wide screen even allowing for its 500 width.
  EXPECT_EQ(Run("tap Btn_Start\n"), 1);
  EXPECT_NE(err.str().find("'Btn_Play' is off the screen"), std::string::npos) << err.str();
}

// Colour tags are stripped from the printed text, and a button made without a handler name is
// listed under its object name. The second list gains Btn_Back because the tap between them opened
// its panel.
TEST_F(DriverUiTest, PrintUiListsTheInteractableElements) {
  EXPECT_EQ(Run("print ui\ntap Btn_Start\nprint ui\n"), 0) << err.str();
  EXPECT_EQ(out.str(),
            "Btn_Play handler=Btn_Start text=\"PLAY\"\n"
            "toggle_Sound toggle=on\n"
            // The result panel was built first, so it lies under the play button.
            "Btn_Back handler=Btn_Back text=\"Back\"\n"
            "Btn_Play handler=Btn_Start text=\"PLAY\"\n"
            "toggle_Sound toggle=on\n");
}

}  // namespace
}  // namespace cf
