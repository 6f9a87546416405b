/*
 * Builds the scene controller, the splash, the loading form and the main form in code, wiring the
 * created objects into the fields their components read. BuildSceneController comes first, because
 * the two form builders hang their trees on its canvasForm and store the form back into it. The
 * main form's buttons and the shop's host functions go through Ref handles that are tested on each
 * call. Fly reward templates are registered by name, and the spawners refer to them by that same
 * name.
 */
#include "core/scene_ui.h"

#include "arena/army_shop.h"
#include "core/form_base.h"
#include "core/form_main.h"
#include "core/player_notice_view.h"
#include "core/scene_controller.h"
#include "platform/effects.h"
#include "platform/font.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/currency_counter.h"
#include "presentation/fly_reward.h"
#include "presentation/palette.h"
#include "presentation/title_logo.h"

namespace cf {
namespace {

using namespace palette;

// Panels of this screen.
constexpr Color kPanel{0.10f, 0.14f, 0.28f, 0.85f};

// Counters (top of the screen).
constexpr UiLayout kGoldCounter = UiLayout::At({0, 1}, {30, -40}, {360, 100});
constexpr UiLayout kBrickCounter = UiLayout::At({1, 1}, {-30, -40}, {320, 100});
constexpr UiLayout kCounterIcon = UiLayout::At({0, 0.5f}, {10, 0}, {90, 90});
constexpr UiLayout kCounterText = UiLayout::At({0, 0.5f}, {110, 0}, {240, 90});
constexpr UiLayout kNotice = UiLayout::Centre({0, 0}, {820, 220});
constexpr UiLayout kSpawner = UiLayout::Centre({0, 0}, {10, 10});

// Loading screen.
constexpr UiLayout kBar = UiLayout::At({0.5f, 0}, {0, 360}, {800, 56});
constexpr UiLayout kBarText = UiLayout::At({0.5f, 0}, {0, 440}, {800, 70});

// HUD.
// In the counters' row, so nothing of the HUD hangs over the road ahead.
constexpr UiLayout kLevelLabel = UiLayout::At({0.5f, 1}, {0, -40}, {300, 100});
constexpr UiLayout kSettings = UiLayout::At({1, 1}, {-40, -170}, {130, 130});
// Both columns step down by 200 for buttons 170 tall, which leaves 30 between neighbours.
constexpr UiLayout kLeftColumn0 = UiLayout::At({0, 1}, {40, -330}, {170, 170});
constexpr UiLayout kLeftColumn1 = UiLayout::At({0, 1}, {40, -530}, {170, 170});
constexpr UiLayout kLeftColumn2 = UiLayout::At({0, 1}, {40, -730}, {170, 170});
constexpr UiLayout kRightColumn0 = UiLayout::At({1, 1}, {-40, -330}, {170, 170});
constexpr UiLayout kRightColumn1 = UiLayout::At({1, 1}, {-40, -530}, {170, 170});
constexpr UiLayout kRightColumn2 = UiLayout::At({1, 1}, {-40, -730}, {170, 170});
// Positive offsets from the top right corner push the dot partly outside its parent's edge.
constexpr UiLayout kDot = UiLayout::At({1, 1}, {10, 10}, {50, 50});
constexpr UiLayout kButtonIcon = UiLayout::Centre({0, 14}, {96, 96});
constexpr UiLayout kButtonCaption = UiLayout::At({0.5f, 0}, {0, 8}, {170, 44});
constexpr float kCaptionSize = 32;
constexpr float kCaptionInset = 12;  // each side, so a caption never touches the rounded edge
constexpr UiLayout kStart = UiLayout::At({0.5f, 0}, {0, 260}, {560, 180});
constexpr UiLayout kStartHint = UiLayout::At({0.5f, 0}, {0, 520}, {900, 260});
constexpr UiLayout kHintHand = UiLayout::Centre({0, -20}, {140, 140});
constexpr UiLayout kHintText = UiLayout::At({0.5f, 1}, {0, 0}, {900, 80});
// The arena's buttons in one row under the board (the board's front row
// stands above the lowest third), the coin offer between them and the board.
constexpr UiLayout kBuyMelee = UiLayout::At({0.5f, 0}, {-360, 190}, {330, 190});
// With kFight in the middle the row just fits: this button, centred at 360 and 330 wide, starts at
// 195, and kFight, 360 wide, ends at 180, so 15 is left on each side.
constexpr UiLayout kBuyRange = UiLayout::At({0.5f, 0}, {360, 190}, {330, 190});
constexpr UiLayout kFight = UiLayout::At({0.5f, 0}, {0, 190}, {360, 190});
constexpr UiLayout kExtraCoin = UiLayout::At({0.5f, 0}, {0, 410}, {460, 130});
constexpr UiLayout kExtraCoinIcon = UiLayout::At({0, 0.5f}, {20, 0}, {80, 80});
constexpr UiLayout kExtraCoinText = UiLayout::At({0, 0.5f}, {180, 0}, {270, 90});
constexpr UiLayout kExtraCoinCoin = UiLayout::At({0, 0.5f}, {110, 0}, {64, 64});
constexpr UiLayout kBuyTutorialHand = UiLayout::At({0.5f, 0}, {-250, 270}, {140, 140});
constexpr UiLayout kMergeAnchor = UiLayout::Centre({0, 0}, {10, 10});
constexpr UiLayout kMergeArrow = UiLayout::At({0, 0.5f}, {0, 0}, {10, 60});
constexpr UiLayout kMergeHand = UiLayout::Centre({0, -60}, {120, 120});
constexpr UiLayout kKeyPanel = UiLayout::At({0.5f, 1}, {0, -300}, {330, 110});
constexpr float kKeyPanelHiddenX = -800;
constexpr float kKeySlotStep = 105;

Image* Filled(Image* img) {
  img->type = Image::Type::Filled;
  img->fillMethod = Image::FillMethod::Horizontal;
  return img;
}

// A big rounded button with an icon and a caption, as the meta buttons look.
Button* IconButton(Transform* parent, const std::string& name, const std::string& handler, const UiLayout& l,
                   Color color, const std::string& icon, const std::string& caption, std::function<void()> onClick) {
  Button* b = ui::AddButton(parent, name, l, {"RoundedRect", color, ""}, std::move(onClick), handler);
  Image* ic = ui::AddImage(b->transform(), "img_Icon", kButtonIcon, icon);
  // The icon and the caption ignore raycasts, so a press on them lands on the button.
  ic->raycastTarget = false;
  // A caption stays on one line: a long word shrinks to the button's width
  // rather than breaking in the middle ("CHALLEN / GE").
  float avail = kButtonCaption.size.x - 2 * kCaptionInset;
  // The caption is measured without its markup, as it will be seen. It has 170 - 2 * 12 = 146 to
  // fit in: one that measures 182.5 at size 32 is set at 32 * 146 / 182.5 = 25.6, and one of 146
  // or less keeps 32. The division is reached only when width is above avail, so not with a zero
  // width.
  float width = Font::Default().MeasureLine(DecodeUtf8(StripMarkup(caption)), kCaptionSize);
  float size = width > avail ? kCaptionSize * avail / width : kCaptionSize;
  Text* t = ui::AddText(b->transform(), "txt_Caption", kButtonCaption, caption, size);
  t->wrap = false;
  t->raycastTarget = false;
  return b;
}

// The dot starts hidden and doesn't take presses; the caller gets the object to switch on when
// there is something to show.
GameObject* Dot(Transform* parent, const std::string& name) {
  Image* d = ui::AddImage(parent, name, kDot, "Circle", kRed);
  d->raycastTarget = false;
  d->gameObject()->SetActive(false);
  return d->gameObject();
}

// Builds one currency counter on a canvas of its own, so that PopupHost can re-sort it against the
// popup layer without moving the rest of the form. C must have the fields goldAmountTMP, canvas
// and myTransform. Both out pointers are written without a null test, so the caller must pass
// valid ones.
template <class C>
C* Counter(Transform* parent, const std::string& name, const UiLayout& l, const std::string& icon, Image** iconOut,
           Text** textOut) {
  GameObject* canvas = ui::AddCanvas(name, SceneController::kCounterUnder, parent, true);
  RectTransform* rt = canvas->GetComponent<RectTransform>();
  l.ApplyTo(*rt);
  Image* bg = ui::AddImage(canvas->transform(), "img_Back", UiLayout::Fill(), "RoundedRect", kPanel);
  bg->raycastTarget = false;
  Image* ic = ui::AddImage(canvas->transform(), "img_Icon", kCounterIcon, icon);
  ic->raycastTarget = false;
  Text* t =
      ui::AddText(canvas->transform(), "txt_Amount", kCounterText, "0", 54, Color::White(), TextAlignment::MiddleLeft);
  t->raycastTarget = false;
  C* c = canvas->AddComponent<C>();
  c->goldAmountTMP = t;
  c->canvas = canvas->GetComponent<Canvas>();
  c->myTransform = canvas->transform();
  *iconOut = ic;
  *textOut = t;
  return c;
}

// tpl is only a template's name, so it must match one that RegisterFlyRewardTemplates registers.
FlyRewardSpawner* Spawner(Transform* parent, const std::string& name, const std::string& tpl) {
  RectTransform* rt = ui::AddNode(parent, name, kSpawner);
  FlyRewardSpawner* s = rt->gameObject()->AddComponent<FlyRewardSpawner>();
  s->flyRewardTemplate = {tpl};
  s->spawnTime = 0.06f;
  s->flyTime = 0.7f;
  return s;
}

}  // namespace

void RegisterFlyRewardTemplates() {
  for (auto [name, sprite] : {std::pair{"FlyRewardGold", "Coin"}, std::pair{"FlyRewardBrick", "Brick"}}) {
    std::string sp = sprite;
    // The builder runs later, when the template is instantiated, so it holds its own copies of
    // both names.
    Templates::Register(name, [sp, n = std::string(name)](Transform* parent) {
      Image* img = ui::AddImage(parent, n, UiLayout::Centre({0, 0}, {90, 90}), sp);
      img->raycastTarget = false;
      img->gameObject()->AddComponent<FlyReward>();
      return img->gameObject();
    });
  }
}

// Creates the controller and the canvases that the rest of the scene hangs on. With withCounters
// false the currency counters, the fly canvas and the player notices are left out, and the
// matching Refs stay empty; ShowCurrency, goldOver and PlaceCounter all accept that.
SceneController* BuildSceneController(bool withCounters) {
  GameObject* root = GameObject::Create("SceneController");
  SceneController* sc = root->AddComponent<SceneController>();
  // The local ui hides the namespace only for plain uses. A name before :: is looked up among
  // namespaces, types and templates alone, so ui::AddCanvas still works below.
  GameObject* ui = ui::AddCanvas("Canvas", 0);
  sc->canvasGroup = ui::AddGroup(ui);

  // The layer canvases sort at 0, 10, 20 and 30, and the gaps matter: a counter moves between 5
  // and 15 to pass under or over the popups at 10.
  GameObject* form = ui::AddCanvas("canvasForm", SceneController::kFormLayer, ui->transform(), true);
  sc->canvasForm = form->GetComponent<Canvas>();
  sc->cgForm = ui::AddGroup(form);
  GameObject* popup = ui::AddCanvas("canvasPopup", SceneController::kPopupLayer, ui->transform(), true);
  sc->canvasPopup = popup->GetComponent<Canvas>();
  sc->popups.layer = sc->canvasPopup;
  sc->cgPopup = ui::AddGroup(popup);
  GameObject* block = ui::AddCanvas("canvasBlock", SceneController::kBlockLayer, ui->transform(), true);
  sc->canvasBlock = block->GetComponent<Canvas>();
  sc->cgBlock = ui::AddGroup(block);
  Image* blocker = ui::AddBlocker(block->transform(), "obj_BlockInput");
  blocker->gameObject()->SetActive(false);
  sc->obj_BlockInput = blocker->gameObject();
  // The ad manager's notices: waiting for an ad, no rewarded ad to show.
  for (auto [field, text] : {std::pair{&sc->obj_WaittingAds, "Loading ad..."},
                             std::pair{&sc->obj_RewardAdsNotAvailable, "No ad available right now"}}) {
    // The field's address tells which of the two notices is being built, which keeps the object's
    // name in step with its field.
    Image* panel = ui::AddImage(block->transform(),
                                field == &sc->obj_WaittingAds ? "obj_WaittingAds" : "obj_RewardAdsNotAvailable",
                                kNotice, "RoundedRect", kPanel);
    ui::AddText(panel->transform(), "txt_Notice", UiLayout::Fill(20), text, 52)->raycastTarget = false;
    panel->gameObject()->SetActive(false);
    *field = panel->gameObject();
  }
  // Notices owed to the player (a restored save, a save folder that cannot be written), in the
  // scenes the player plays in: the loading scene's splash would hide them.
  if (withCounters) BuildPlayerNoticeView(block->transform());
  GameObject* fade = ui::AddCanvas("canvasFade", SceneController::kFadeLayer, ui->transform(), true);
  Image* black = ui::AddImage(fade->transform(), "img_Black", UiLayout::Fill(), "", Color::Black());
  // Awake starts the opening fade on this image, so the field has to be filled before Awake runs.
  sc->img_Black = black;

  if (withCounters) {
    Image* icon = nullptr;
    Text* text = nullptr;
    Gold* gold = Counter<Gold>(form->transform(), "Gold", kGoldCounter, "Coin", &icon, &text);
    sc->gold = gold;
    sc->popups.goldCounter = gold->canvas;
    sc->goldTransform = icon->transform();
    sc->txt_UIMoney = text;
    sc->goldIcon = icon->gameObject();
    sc->goldAmount = text->gameObject();
    // Counter doesn't hand out its back panel, so the panel is found by the name Counter gave it;
    // renaming it there breaks this lookup.
    sc->goldImg = gold->gameObject()->transform()->Find("img_Back")->gameObject();
    // icon and text are reused: this call overwrites both, so the gold fields above must already
    // be stored.
    Brick* brick = Counter<Brick>(form->transform(), "Brick", kBrickCounter, "Brick", &icon, &text);
    sc->brick = brick;
    sc->popups.brickCounter = brick->canvas;
    sc->bricksTransform = icon->transform();
    sc->txt_UIBrick = text;
    // Shown by the HUD from the second level on, when bricks can be spent.
    brick->gameObject()->SetActive(false);
    // One above a raised counter, at 16, so flying rewards pass over counters and popups but stay
    // below the blocker at 20.
    GameObject* fly = ui::AddCanvas("canvasFly", SceneController::kCounterOver + 1, ui->transform(), true);
    sc->rewardSpawner = Spawner(fly->transform(), "rewardSpawner", "FlyRewardGold");
    sc->brickSpawner = Spawner(fly->transform(), "brickSpawner", "FlyRewardBrick");
  }
  return sc;
}

// Puts the loading form on the controller's form layer. The dark background is the form's root
// object, so the logo, the text and the bar are its children and go with it.
FormLoading* BuildFormLoading(SceneController& sc) {
  Transform* layer = sc.canvasForm->transform();
  Image* bg = ui::AddImage(layer, "FormLoading", UiLayout::Fill(), "", kDark);
  FormLoading* fl = bg->gameObject()->AddComponent<FormLoading>();
  BuildTitleLogo(bg->transform(), UiLayout::Centre({0, 330}, {1000, 760}));
  ui::AddText(bg->transform(), "txt_Loading", kBarText, "Loading...", 44);
  Slider* bar = ui::AddSlider(bg->transform(), "sliderLoading", kBar, 0, 1, 0, false, kGreen);
  fl->sliderLoading = bar;
  fl->loadingEase = std::make_shared<const AnimationCurve>(AnimationCurve::EaseInOut());
  sc.formLoading = fl;
  return fl;
}

// Makes a canvas apart from the controller's tree, at 29: over the popups at 10 and the blocker at
// 20, yet under the black fade at 30. No field keeps it, so the caller has to hold the returned
// object if it is to be removed later.
GameObject* BuildSplashScreen() {
  GameObject* canvas = ui::AddCanvas("SplashScreen", SceneController::kFadeLayer - 1);
  Image* bg = ui::AddImage(canvas->transform(), "img_Splash", UiLayout::Fill(), "", kBlue);
  BuildTitleLogo(bg->transform(), UiLayout::Centre({0, 80}, {1000, 900}));
  return canvas;
}

// Builds the main form in parts that are shown and hidden separately, such as obj_StartGame for
// before the run and obj_Battle for the board. The order of creation counts, as later siblings are
// drawn over earlier ones. The shop is added last, since it copies Refs from the finished form.
FormMain* BuildFormMain(SceneController& sc) {
  Transform* layer = sc.canvasForm->transform();
  RectTransform* root = ui::AddNode(layer, "FormMain", UiLayout::Fill());
  FormMain* fm = root->gameObject()->AddComponent<FormMain>();
  Ref<FormMain> self(fm);
  // Turns a FormMain method into a callback. The callback holds a Ref, so a press after the form
  // is destroyed does nothing.
  auto call = [self](void (FormMain::*fn)()) {
    return [self, fn] {
      if (FormMain* f = self.get()) (f->*fn)();
    };
  };
  Transform* r = root->transform();

  Button* level = ui::AddButton(r, "txt_LevelButton", kLevelLabel, {"RoundedRect", kPanel, ""},
                                call(&FormMain::Btn_TxtLevel_Cheat), "Btn_TxtLevel_Cheat");
  Text* lt = ui::AddText(level->transform(), "txt_Level", UiLayout::Fill(), "Level 1", 54, Color::White());
  lt->raycastTarget = false;
  fm->txt_Level = lt;

  IconButton(r, "btn_Settings", "Btn_Settings", kSettings, kPurple, "Gear", "", call(&FormMain::Btn_Settings));

  // The menu buttons belong to the pre-run group: Start hides them with the
  // hint, so nothing but the key panel lies over the road and the board.
  RectTransform* preRun = ui::AddNode(r, "obj_StartGame", UiLayout::Fill());
  fm->obj_StartGame = preRun->gameObject();
  Transform* menu = preRun->transform();

  Button* spin = IconButton(menu, "btn_LuckySpin", "Btn_LuckySpin", kLeftColumn0, kOrange, "Star", "SPIN",
                            call(&FormMain::Btn_LuckySpin));
  fm->spinImageTransform = spin->transform()->Find("img_Icon");
  // Two full-size groups share the button, one with a dot and one with the time, so the form can
  // swap them by switching one object each. The dot is therefore left on inside its group.
  RectTransform* spinable = ui::AddNode(spin->transform(), "obj_Spinable", UiLayout::Fill());
  fm->obj_Spinable = spinable->gameObject();
  Dot(spinable->transform(), "img_Free")->SetActive(true);
  RectTransform* cooldown = ui::AddNode(spin->transform(), "obj_Cooldown", UiLayout::Fill());
  fm->obj_Cooldown = cooldown->gameObject();
  Text* time =
      ui::AddText(cooldown->transform(), "txt_Time", UiLayout::At({0.5f, 0}, {0, -40}, {170, 44}), "00:00", 34, kGold);
  time->raycastTarget = false;
  fm->txt_Time = time;

  Button* rise = IconButton(menu, "btn_LevelRise", "Btn_LevelRise", kLeftColumn1, kBlue, "Arrow", "RISE",
                            call(&FormMain::Btn_LevelRise));
  fm->obj_BtnLevelRise = rise->gameObject();
  fm->obj_DotBtnLevelRise = Dot(rise->transform(), "obj_DotBtnLevelRise");
  IconButton(menu, "btn_AllCharacter", "Btn_AllCharacter", kLeftColumn2, kGreen, "Star", "HEROES",
             call(&FormMain::Btn_AllCharacter));

  Button* challenge = IconButton(menu, "obj_btnDailyChallenge", "Btn_LevelChallenge", kRightColumn0, kRed, "Play",
                                 "CHALLENGE", call(&FormMain::Btn_LevelChallenge));
  fm->obj_btnDailyChallenge = challenge->gameObject();
  Button* mission = IconButton(menu, "obj_btnDailyMission", "Btn_DailyMission", kRightColumn1, kOrange, "Star",
                               "MISSIONS", call(&FormMain::Btn_DailyMission));
  fm->obj_btnDailyMission = mission->gameObject();
  fm->cg_btnDailyMission = ui::AddGroup(mission->gameObject());
  fm->obj_signDailymission = Dot(mission->transform(), "obj_signDailymission");
  Button* collection = IconButton(menu, "obj_btnCollection", "Btn_Collection", kRightColumn2, kPurple, "Brick",
                                  "STATUES", call(&FormMain::Btn_Collection));
  fm->obj_btnCollection = collection->gameObject();
  fm->obj_signCollection = Dot(collection->transform(), "obj_signCollection");

  RectTransform* hint = ui::AddNode(menu, "obj_StartHint", kStartHint);
  ui::AddText(hint->transform(), "txt_Hint", kHintText, "DRAG TO STEER", 52, Color::White())->raycastTarget = false;
  Image* hand = ui::AddImage(hint->transform(), "handTransform", kHintHand, "Hand");
  hand->raycastTarget = false;
  fm->handTransform = hand->transform();
  // Parented to the form and not to the menu group, so hiding obj_StartGame leaves this button to
  // be hidden through obj_btnStart.
  Button* start = ui::AddButton(r, "obj_btnStart", kStart, {"RoundedRect", kGreen, "START", 80},
                                call(&FormMain::Btn_Start), "Btn_Start");
  fm->obj_btnStart = start->gameObject();

  RectTransform* battle = ui::AddNode(r, "obj_Battle", UiLayout::Fill());
  fm->obj_Battle = battle->gameObject();
  // The coin offer is for buying on the board: it shows with the board's
  // buttons, never over the run. The ad mark and the coin say what it gives.
  Button* extra = ui::AddButton(battle->transform(), "extraCoinTransform", kExtraCoin, {"RoundedRect", kOrange, ""},
                                call(&FormMain::Btn_ExtraCoin), "Btn_ExtraCoin");
  ui::AddImage(extra->transform(), "img_Play", kExtraCoinIcon, "Play")->raycastTarget = false;
  ui::AddImage(extra->transform(), "img_Coin", kExtraCoinCoin, "Coin")->raycastTarget = false;
  Text* extraText = ui::AddText(extra->transform(), "txt_extraGold", kExtraCoinText, "+0", 56, Color::White(),
                                TextAlignment::MiddleLeft);
  extraText->raycastTarget = false;
  fm->txt_extraGold = extraText;
  fm->extraCoinTransform = extra->transform();
  // Switched off by itself as well as through its parent, so showing the battle group doesn't
  // bring up the offer; it needs a SetActive of its own.
  extra->gameObject()->SetActive(false);
  Button* melee = ui::AddButton(battle->transform(), "obj_BuyMeleeButton", kBuyMelee, {"RoundedRect", kBlue, ""},
                                call(&FormMain::Btn_BuyMelee), "Btn_BuyMelee");
  fm->obj_BuyMeleeButton = melee->gameObject();
  Button* ranged = ui::AddButton(battle->transform(), "obj_BuyRangeButton", kBuyRange, {"RoundedRect", kBlue, ""},
                                 call(&FormMain::Btn_BuyRanger), "Btn_BuyRanger");
  fm->obj_BuyRangeButton = ranged->gameObject();
  Button* fight = ui::AddButton(battle->transform(), "obj_FightButton", kFight, {"RoundedRect", kRed, "FIGHT", 80},
                                call(&FormMain::Btn_Fight), "Btn_Fight");
  fm->obj_FightButton = fight->gameObject();
  battle->gameObject()->SetActive(false);

  // The buying tutorial belongs to the battle group: it shows with the buy buttons.
  RectTransform* buyTut = ui::AddNode(battle->transform(), "obj_BuyTutorial", UiLayout::Fill());
  fm->obj_BuyTutorial = buyTut->gameObject();
  // The hand is part of the buying tutorial: it goes when the first melee buy hides the group.
  Image* buyHand = ui::AddImage(buyTut->transform(), "handRTBuyTutorial", kBuyTutorialHand, "Hand");
  buyHand->raycastTarget = false;
  fm->handRTBuyTutorial = buyHand->GetComponent<RectTransform>();
  // A child of the form, unlike the buying tutorial, so it doesn't follow the battle group's
  // visibility.
  RectTransform* mergeTut = ui::AddNode(r, "obj_MergeTutorial", UiLayout::Fill());
  fm->obj_MergeTutorial = mergeTut->gameObject();
  // The arrow and the hand share this anchor, so moving or turning it carries both along.
  RectTransform* anchor = ui::AddNode(mergeTut->transform(), "mergeTutorialRT", kMergeAnchor);
  fm->mergeTutorialRT = anchor;
  Image* arrow = Filled(ui::AddImage(anchor->transform(), "arrowRTMergeTutorial", kMergeArrow, "Arrow"));
  arrow->raycastTarget = false;
  fm->arrowImageMergeTutorial = arrow;
  fm->arrowRTMergeTutorial = arrow->GetComponent<RectTransform>();
  Image* mergeHand = ui::AddImage(anchor->transform(), "handRTMergeTutorial", kMergeHand, "Hand");
  mergeHand->raycastTarget = false;
  fm->handRTMergeTutorial = mergeHand->GetComponent<RectTransform>();

  Image* keys = ui::AddImage(r, "collectedKeysTransform", kKeyPanel, "RoundedRect", kPanel);
  keys->raycastTarget = false;
  // Only x is replaced, which parks the panel off to the left; y stays at the -300 of kKeyPanel.
  keys->GetComponent<RectTransform>()->anchoredPosition.x = kKeyPanelHiddenX;
  fm->collectedKeysTransform = keys->transform();
  // Slots sit at -105, 0 and 105. At 90 wide they span -150 to 150, which fits the 330 wide panel
  // with 15 to spare at each end. The collected key is made after the empty one in the same slot,
  // so it covers it once switched on.
  for (int i = 0; i < 3; ++i) {
    UiLayout slot = UiLayout::Centre({(i - 1) * kKeySlotStep, 0}, {90, 90});
    Image* empty =
        ui::AddImage(keys->transform(), "obj_EmptyKeys" + std::to_string(i), slot, "Key", Color{0.3f, 0.3f, 0.35f, 1});
    Image* key = ui::AddImage(keys->transform(), "obj_Keys" + std::to_string(i), slot, "Key");
    empty->raycastTarget = key->raycastTarget = false;
    key->gameObject()->SetActive(false);
    fm->obj_Keys[std::size_t(i)] = key->gameObject();
    fm->obj_EmptyKeys[std::size_t(i)] = empty->gameObject();
  }

  // The emitters are placed in the world without a parent, so they aren't hidden with any group of
  // the form; the pair stands at x -3 and 3.
  for (int i = 0; i < 2; ++i) {
    GameObject* fw = GameObject::Create("Firework" + std::to_string(i));
    fw->transform()->SetPosition({i == 0 ? -3.0f : 3.0f, 2.0f, 6.0f});
    fm->fireworks.push_back(fw->AddComponent<ParticleEmitter>());
  }
  sc.formMain = fm;
  // The buy buttons' faces and what a purchase does belong to the shop; the
  // form's buttons call it, and it reaches the form and the scene through its host.
  ArmyShop* shop = root->gameObject()->AddComponent<ArmyShop>();
  BuildArmyShopFaces(melee->transform(), ranged->transform(), *shop);
  // The shop gets its own Refs to these objects, copied once, so the form's fields must be filled
  // before this point and later changes to them don't reach the shop.
  shop->obj_Battle = fm->obj_Battle;
  shop->obj_FightButton = fm->obj_FightButton;
  shop->obj_BuyTutorial = fm->obj_BuyTutorial;
  shop->obj_MergeTutorial = fm->obj_MergeTutorial;
  Ref<SceneController> scRef(&sc);
  // Each host function looks up its target when called and does nothing if it is gone.
  shop->host.blockInput = [scRef](float seconds) {
    if (SceneController* c = scRef.get()) c->BlockInput(seconds);
  };
  // gold is empty in a scene built without counters, so it is tested apart from the controller.
  shop->host.startDecreaseGold = [scRef] {
    if (SceneController* c = scRef.get())
      if (Gold* g = c->gold.get()) g->StartDecreaseGold();
  };
  shop->host.checkForExtraCoin = call(&FormMain::CheckForExtraCoin);
  Ref<FormMain> fmRef(fm);
  shop->host.showTutorial = [fmRef](Vec3 from, Vec3 to) {
    if (FormMain* f = fmRef.get()) f->ShowTutorial(from, to);
  };
  return fm;
}

}  // namespace cf
