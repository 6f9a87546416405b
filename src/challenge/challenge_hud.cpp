/*
 * Builds the challenge screen's interface as a tree of nodes and hands each widget that changes to
 * the object that will update it. BuildChallengeHud makes a full-size node under the scene
 * controller's canvas form, fills in the widget pointers of the wave manager, the mode and the
 * wall, and leaves the side buttons to BuildBoosterButtons. Presses travel the other way: a
 * button's callback calls the mode or a booster manager through a Ref that it tests first. The
 * mode, the manager and the wall must therefore exist before this runs, and later updates go
 * through the stored pointers.
 */
#include "challenge/challenge_hud.h"

#include <tuple>

#include "challenge/booster_manager.h"
#include "challenge/challenge_boosters.h"
#include "challenge/gift_box_manager.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "challenge/popup_level_up_challenge.h"
#include "challenge/wall.h"
#include "core/scene_controller.h"
#include "platform/ui.h"
#include "presentation/currency_counter.h"
#include "presentation/palette.h"

namespace cf {
namespace {

using namespace palette;

constexpr Color kPanel{0.08f, 0.10f, 0.22f, 0.8f};
// At takes an anchor as a fraction of the parent (y 0 is the bottom edge, 1 the top), then an
// offset from that point and a size. Widgets hung from the top therefore have negative y offsets.
constexpr UiLayout kBanner = UiLayout::At({0.5f, 1}, {0, -430}, {900, 130});
constexpr UiLayout kExpBack = UiLayout::At({0.5f, 1}, {0, -175}, {620, 44});
constexpr UiLayout kExpLevel = UiLayout::At({0.5f, 1}, {-350, -175}, {90, 90});
// Above the bottom banner ad, over the grass below the frontline.
constexpr UiLayout kWallBack = UiLayout::At({0.5f, 0}, {0, 215}, {760, 64});
constexpr UiLayout kWallText = UiLayout::Fill(0);
constexpr UiLayout kWallLabel = UiLayout::At({0.5f, 0}, {0, 283}, {400, 50});
constexpr UiLayout kSpeed = UiLayout::At({1, 1}, {-40, -270}, {150, 120});
constexpr UiLayout kSetting = UiLayout::At({1, 1}, {-40, -410}, {150, 120});
constexpr UiLayout kQuit = UiLayout::At({0, 1}, {40, -270}, {150, 120});
constexpr UiLayout kHide = UiLayout::At({0, 1}, {40, -410}, {150, 120});
// Boosters down the two sides of the field, clear of the lanes.
constexpr UiLayout kX2Coin = UiLayout::At({0, 1}, {40, -560}, {150, 130});
// Booster rows are 150 apart and 130 high, which leaves a gap of 20. Moving one row means moving
// those below it.
constexpr UiLayout kX2Atk = UiLayout::At({0, 1}, {40, -710}, {150, 130});
constexpr UiLayout kSnow = UiLayout::At({1, 1}, {-40, -560}, {150, 130});
constexpr UiLayout kStone = UiLayout::At({1, 1}, {-40, -710}, {150, 130});
constexpr UiLayout kChest = UiLayout::At({1, 1}, {-40, -860}, {150, 130});
constexpr UiLayout kBoostTime = UiLayout::At({0.5f, 0}, {0, -44}, {170, 44});
constexpr UiLayout kBoostAd = UiLayout::At({1, 1}, {14, 14}, {56, 56});
constexpr UiLayout kBoostCooldown = UiLayout::At({0.5f, 0}, {0, 6}, {130, 12});
constexpr UiLayout kMiniIcon = UiLayout::Centre({0, 0}, {110, 110});
// Shared by the warning and the danger sign, which would cover each other if both were shown.
constexpr UiLayout kSign = UiLayout::At({0.5f, 1}, {0, -600}, {880, 150});
constexpr UiLayout kGoldPass = UiLayout::Centre({0, 160}, {600, 110});
constexpr UiLayout kBrickPass = UiLayout::Centre({0, 40}, {600, 110});

// Makes the image a horizontal bar that shows the share given by fillAmount: 0.25 draws a quarter
// of it. It returns the same image so that it can wrap the AddImage call.
Image* Filled(Image* img) {
  img->type = Image::Type::Filled;
  img->fillMethod = Image::FillMethod::Horizontal;
  return img;
}

// The mark lies over a button's corner, so it is no raycast target and cannot take the press meant
// for the button. The result matters only to callers that switch the mark on and off.
Image* AdMark(Transform* b) {
  Image* i = ui::AddImage(b, "img_ad", kBoostAd, "Play", Color::White());
  i->raycastTarget = false;
  return i;
}

// Builds a dark strip with a gold fill stretched over it and returns the fill, empty at first. The
// owner shows progress by writing its fillAmount. Neither image catches presses.
Image* Cooldown(Transform* b) {
  Image* back = ui::AddImage(b, "img_cooldownBack", kBoostCooldown, "White", {0, 0, 0, 0.5f});
  back->raycastTarget = false;
  Image* f = Filled(ui::AddImage(back->transform(), "img_cooldown", UiLayout::Fill(), "White", kGold));
  f->raycastTarget = false;
  f->fillAmount = 0;
  return f;
}

// Needs both managers: if either is null, no booster button is built and the widget fields of the
// managers and the mode stay as they were.
void BuildBoosterButtons(Transform* hud, ModeGameManager& mode, const ChallengeBoosters& boosters) {
  BoosterManager* bm = boosters.booster;
  GiftBoxManager* gm = boosters.gifts;
  if (!bm || !gm) return;
  // The callbacks live as long as the buttons, which may be longer than the managers, so they
  // capture Refs and do nothing once the target is gone.
  Ref<BoosterManager> rb(bm);
  Ref<GiftBoxManager> rg(gm);
  Button* coin = ui::AddButton(hud, "btn_x2Coin", kX2Coin, {"RoundedRect", kGold, "x2 Gold", 34, kDark}, [rb] {
    if (rb) rb->btn_x2Coin();
  });
  AdMark(coin->transform());
  bm->txt_timeCoin = ui::AddText(coin->transform(), "txt_timeCoin", kBoostTime, "", 36, kGold);
  Button* atk = ui::AddButton(hud, "btn_x2AtkSpeed", kX2Atk, {"RoundedRect", kRed, "Fast fire", 34}, [rb] {
    if (rb) rb->btn_x2AtkSpeed();
  });
  AdMark(atk->transform());
  bm->txt_timeAtk = ui::AddText(atk->transform(), "txt_timeAtk", kBoostTime, "", 36, kGold);

  // Snow gets a canvas group of its own so that the mode can change this button apart from the
  // rest. The group node fills the HUD, so kSnow still measures from the HUD's corner.
  RectTransform* snowGroup = ui::AddNode(hud, "snow_cg", UiLayout::Fill());
  mode.snow_cg = ui::AddGroup(snowGroup->gameObject());
  Button* snow = ui::AddButton(snowGroup->transform(), "btn_Snow", kSnow, {"RoundedRect", kBlue, "Snow", 40}, [rg] {
    if (rg) rg->btn_Snow();
  });
  gm->obj_btnSnow = snow->gameObject();
  gm->obj_adsSnow = AdMark(snow->transform())->gameObject();
  gm->txt_snowAmount = ui::AddText(snow->transform(), "txt_snowAmount", kBoostTime, "", 38, Color::White());
  gm->img_cooldownSnow = Cooldown(snow->transform());

  // The same arrangement as for snow: a full-size group that the mode holds, with the button
  // inside.
  RectTransform* spaceGroup = ui::AddNode(hud, "space_cg", UiLayout::Fill());
  mode.space_cg = ui::AddGroup(spaceGroup->gameObject());
  Button* stone = ui::AddButton(spaceGroup->transform(), "btn_spaceSpaceStone", kStone,
                                {"RoundedRect", kOrange, "Meteor", 38}, [rg] {
                                  if (rg) rg->btn_spaceSpaceStone();
                                });
  gm->obj_btnSpaceStone = stone->gameObject();
  gm->obj_adsSpaceStone = AdMark(stone->transform())->gameObject();
  gm->txt_spaceStoneAmout = ui::AddText(stone->transform(), "txt_spaceStoneAmout", kBoostTime, "", 38, Color::White());
  gm->img_cooldownSpaceStone = Cooldown(stone->transform());

  Button* chest = ui::AddButton(hud, "btn_chest", kChest, {"RoundedRect", kGreen, "", 36}, [rg] {
    if (rg) rg->btn_chest();
  });
  // The coin picture stands in for the empty caption and must let presses through to the chest
  // button.
  ui::AddImage(chest->transform(), "img_coin", UiLayout::Centre({0, 14}, {70, 70}), "Coin")->raycastTarget = false;
  AdMark(chest->transform());
  gm->txt_coinChestAmount = ui::AddText(chest->transform(), "txt_coinChestAmount", kBoostTime, "", 36, kGold);
  gm->img_cooldownChest = Cooldown(chest->transform());
  gm->obj_chest = chest->gameObject();

  // The icons that fly from a chest to its offer.
  for (auto [name, icon, slot] : {std::tuple{"obj_chestMini", "Coin", &gm->obj_chestMini},
                                  std::tuple{"icon_snowMini", "Star", &gm->icon_snowMini},
                                  std::tuple{"icon_spaceStoneMini", "Circle", &gm->icon_spaceStoneMini}}) {
    // The slot is the address of a manager field, so one loop builds the three icons and stores
    // each in its place. They start hidden.
    Image* i = ui::AddImage(hud, name, kMiniIcon, icon, kGold);
    i->raycastTarget = false;
    i->gameObject()->SetActive(false);
    *slot = i->gameObject();
  }
}

}  // namespace

// Without a canvas form it returns at once and leaves every widget pointer unset.
void BuildChallengeHud(SceneController& sc, IngameManager_challenge& m, ModeGameManager& mode, Wall& wall,
                       const ChallengeBoosters& boosters) {
  Transform* form = sc.canvasForm ? sc.canvasForm->transform() : nullptr;
  if (!form) return;
  if (Brick* b = sc.brick.get()) b->gameObject()->SetActive(true);
  RectTransform* hud = ui::AddNode(form, "ChallengeHud", UiLayout::Fill());
  CanvasGroup* hudGroup = ui::AddGroup(hud->gameObject());
  // The group on the HUD's root lets the mode treat everything below that node as one.
  mode.canvasGroups.push_back(hudGroup);

  Text* banner = ui::AddText(hud->transform(), "txt_waveInfo", kBanner, "", 84, kGold);
  banner->gameObject()->SetActive(false);
  m.txt_waveInfo = banner;

  Image* expBack = ui::AddImage(hud->transform(), "img_levelBack", kExpBack, "RoundedRect", kPanel);
  Image* exp = Filled(ui::AddImage(expBack->transform(), "img_levelProcess", UiLayout::Fill(6), "RoundedRect", kBlue));
  exp->fillAmount = 0;
  mode.img_levelProcess = exp;
  Image* lvBack = ui::AddImage(hud->transform(), "img_level", kExpLevel, "Circle", kPurple);
  mode.txt_level = ui::AddText(lvBack->transform(), "txt_level", UiLayout::Fill(), "1", 52);

  Image* wallBack = ui::AddImage(hud->transform(), "img_wallBack", kWallBack, "RoundedRect", kPanel);
  Image* wallFill =
      Filled(ui::AddImage(wallBack->transform(), "img_wallHealth", UiLayout::Fill(6), "RoundedRect", kGreen));
  // The wall writes its own health into these two widgets; the bar is green over a dark panel
  // inset by 6.
  wall.img_wallHealth = wallFill;
  wall.txt_wallHealth = ui::AddText(wallBack->transform(), "txt_wallHealth", kWallText, "", 40);
  ui::AddText(hud->transform(), "txt_wallLabel", kWallLabel, "WALL", 36, Color::White());

  Ref<ModeGameManager> r(&mode);
  Button* speed = ui::AddButton(hud->transform(), "btn_x2Speedgame", kSpeed, {"RoundedRect", kOrange, "x1", 52}, [r] {
    if (r) r->btn_x2Speedgame();
  });
  // Finds the caption that AddButton created. Another text added under this button could be found
  // in its place.
  mode.txt_speedGame = speed->GetComponentInChildren<Text>();
  mode.img_btnSpeedGame = speed->GetComponent<Image>();
  ui::AddButton(hud->transform(), "btn_setting", kSetting, {"RoundedRect", kBlue, "Menu", 40}, [r] {
    if (r) r->btn_setting();
  });
  // Quit and Hide hang from the form and not from the HUD node, so a change to the HUD's group
  // leaves them on screen and the player can still press them.
  ui::AddButton(form, "btn_quitChallengeMode", kQuit, {"RoundedRect", kRed, "Quit", 44}, [r] {
    if (r) r->btn_quitChallengeMode();
  });
  ui::AddButton(form, "btn_hideUI", kHide, {"RoundedRect", kGrey, "Hide", 40}, [r] {
    if (r) r->btn_hideUI();
  });

  BuildBoosterButtons(hud->transform(), mode, boosters);

  // Both signs are built hidden, and the manager gets their objects rather than their texts, since
  // the wording is fixed and only their visibility changes.
  Text* warn = ui::AddText(hud->transform(), "obj_warning", kSign, "WARNING! Mini-boss", 72, kOrange);
  warn->gameObject()->SetActive(false);
  m.obj_warning = warn->gameObject();
  Text* danger = ui::AddText(hud->transform(), "obj_danger", kSign, "DANGER! BOSS", 88, kRed);
  danger->gameObject()->SetActive(false);
  m.obj_danger = danger->gameObject();

  // The pass labels sit at 160 and 40 above the centre and are 110 high, so both can show at once
  // with 10 between them.
  Text* gold = ui::AddText(hud->transform(), "txt_goldPass", kGoldPass, "", 70, kGold);
  gold->gameObject()->SetActive(false);
  mode.txt_goldPass = gold;
  Text* brick = ui::AddText(hud->transform(), "txt_brickPass", kBrickPass, "", 70, kOrange);
  brick->gameObject()->SetActive(false);
  mode.txt_brickPass = brick;
  if (sc.goldTransform) m.tran_imgCoin = sc.goldTransform.get();
}

}  // namespace cf
