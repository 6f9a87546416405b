// The look of the main scene's side popups: lucky spin, daily missions and
// the brick claim, the offline and extra-coin gifts, the new soldier card,
// the soldier roster, settings, rating, no-internet and the debug panel.
// Each sits in the shared dark panel above the bottom ad; a close button in
// the top right corner, big rounded buttons that say what they give, a play
// icon on every button that shows an advertisement. Layout numbers stand at
// the top of each builder.
#include "core/game_registry.h"
#include "core/mission_data.h"
#include "meta/daily_mission_popups.h"
#include "meta/gift_popups.h"
#include "meta/lucky_spin.h"
#include "meta/popup_shell.h"
#include "meta/settings_popups.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/fly_reward.h"
#include "presentation/palette.h"

namespace cf {
namespace {

using namespace palette;
using meta::Call;
using meta::MakeShell;

// Narrow enough to keep clear of the close button in the corner.
constexpr UiLayout kTitle = UiLayout::At({0.5f, 1}, {0, -40}, {660, 130});
constexpr UiLayout kCloseButton = UiLayout::At({1, 1}, {-20, -20}, {120, 120});
// Shared by the builders that have one main action at the foot of the panel; it takes the strip
// from 50 to 220 above the bottom edge.
constexpr UiLayout kBottomButton = UiLayout::At({0.5f, 0}, {0, 50}, {620, 170});
constexpr UiLayout kAdIcon = UiLayout::At({0, 0.5f}, {30, 0}, {90, 90});
constexpr UiLayout kSpawnerAt = UiLayout::Centre({0, 0}, {10, 10});
constexpr Color kRow{0.06f, 0.08f, 0.16f, 0.9f};

// The node is called "txt_Title" in each popup that uses this helper. The text is fixed here, so a
// popup that needs a changing line adds a text of its own.
Text* Title(Transform* t, const std::string& text, Color c = kGold) {
  return ui::AddText(t, "txt_Title", kTitle, text, 72, c);
}

// The handler string names the method that onClick calls. A builder that binds something other
// than Close has to pass the matching name, as the extra-coin and rating popups do with
// "Btn_Close".
void CloseButton(Transform* t, std::function<void()> onClick, const std::string& handler = "Close") {
  ui::AddButton(t, "Btn_Close", kCloseButton, {"RoundedRect", kRed, "X", 60}, std::move(onClick), handler);
}

// A big button whose label says what it gives; `ad` adds the play icon.
Button* BigButton(Transform* t, const std::string& name, const UiLayout& l, Color c, const std::string& label, bool ad,
                  std::function<void()> onClick) {
  // The button is made with an empty label of its own, because the text is added below as a child
  // that can be moved aside for the icon.
  Button* b = ui::AddButton(t, name, l, {"RoundedRect", c, ""}, std::move(onClick));
  // With the icon, the label's box is 110 narrower than the button and moved 50 to the right: on a
  // button 620 wide it runs from 105 to 615. Without it the label fills the button with a margin
  // of 10.
  UiLayout text = ad ? UiLayout{{0, 0}, {1, 1}, {0.5f, 0.5f}, {50, 0}, {-110, 0}} : UiLayout::Fill(10);
  ui::AddText(b->transform(), "txt_Label", text, label, 54);
  if (ad) ui::AddImage(b->transform(), "img_Ad", kAdIcon, "Play", Color::White());
  return b;
}

// Makes the point that flying rewards start from: a small node at the centre of its parent, with
// the icon to copy. The choice of parent therefore decides where the rewards appear, and the times
// are the same for all the popups here.
FlyRewardSpawner* Spawner(Transform* parent, const char* name, const char* icon) {
  RectTransform* rt = ui::AddNode(parent, name, kSpawnerAt);
  auto* s = rt->gameObject()->AddComponent<FlyRewardSpawner>();
  s->flyRewardTemplate = {icon};
  s->spawnTime = 0.06f;
  s->flyTime = 0.7f;
  return s;
}

// --- lucky spin -------------------------------------------------------------

constexpr float kWheelSize = 560;
// Distance from the hub to the middle of a piece. The faces are 150 high, so they reach from 113
// to 263: outside the hub, whose radius is 60, and just within the disc, whose radius is 266 (560
// less 14 on each side, halved). Change the wheel size, the face size and this radius together.
constexpr float kPieceRadius = 188;
constexpr UiLayout kWheel = UiLayout::At({0.5f, 1}, {0, -160}, {kWheelSize, kWheelSize});
// Pivot at the centre so the arrow turns in place to point down.
constexpr UiLayout kPointer{{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -172}, {80, 80}};
// The two spin buttons are 400 wide and centred 220 to either side of the middle, so they cover
// -420 to -20 and 20 to 420 and leave a gap of 40.
constexpr UiLayout kSpinButton = UiLayout::At({0.5f, 0}, {-220, 40}, {400, 160});
constexpr UiLayout kSpinAdsButton = UiLayout::At({0.5f, 0}, {220, 40}, {400, 160});
constexpr UiLayout kCard = UiLayout::Centre({0, 60}, {420, 520});

// Gold pieces take their colour from their place on the wheel, green for an even index and blue
// for an odd one, so two gold pieces side by side can be told apart. Bricks are orange and the
// remaining kinds purple, whatever their index.
Color PieceColour(spinRewardType t, int i) {
  if (t == spinRewardType::Brick) return kOrange;
  if (t != spinRewardType::Gold) return kPurple;
  return i % 2 ? kBlue : kGreen;
}

GameObject* BuildLuckySpin(Transform* parent) {
  PopupLuckySpin* p = nullptr;
  // MakeShell makes the panel and sets p to the popup component on it, so p may be used only after
  // this call. The other builders here start the same way.
  auto sh = MakeShell(parent, "PopupLuckySpin", p);
  Transform* t = sh.table;
  Title(t, "LUCKY SPIN");
  const LuckySpinTable& table = LuckySpinData();
  // The odds and timings come from the data table, the same one that gives the pieces below, so
  // the wheel's look and its tuning stay in step.
  p->rewardPercents = table.rewardPercents;
  p->roundCount = table.roundCount;
  p->duration = table.duration;
  p->time_RewardCardFadeOut = table.time_RewardCardFadeOut;

  Image* rim = ui::AddImage(t, "img_WheelRim", kWheel, "Circle", kGold);
  // Only the disc is handed over as the part that spins. The rim is its parent and stays still,
  // while whatever is added under the disc, pieces and hub alike, turns with it.
  Image* disc = ui::AddImage(rim->transform(), "spinningCircle", UiLayout::Fill(14), "Circle", kDark);
  p->spinningCircleTransform = disc->transform();
  for (std::size_t i = 0; i < table.pieces.size(); ++i) {
    const spinRewardType kind = table.pieces[i];
    // The node covers the whole disc and the face sits off its centre, so turning the node swings
    // the face round the hub. No angle is set here: all pieces leave this loop pointing straight
    // up, and myTransform is the handle for turning them to their places.
    RectTransform* node = ui::AddNode(disc->transform(), "Piece_" + std::to_string(i), UiLayout::Fill());
    Piece* piece = node->gameObject()->AddComponent<Piece>();
    piece->myTransform = node->transform();
    piece->rewardType = kind;
    Image* face = ui::AddImage(node->transform(), "img_Piece", UiLayout::Centre({0, kPieceRadius}, {150, 150}),
                               "RoundedRect", PieceColour(kind, int(i)));
    const char* icon = kind == spinRewardType::Gold ? "Coin" : kind == spinRewardType::Brick ? "Brick" : "Star";
    ui::AddImage(face->transform(), "img_Icon", UiLayout::At({0.5f, 1}, {0, -8}, {70, 70}), icon);
    // The "0" is only a starting text; the popup keeps the reference so that the real amount can
    // be written in later.
    piece->amountTMP = ui::AddText(face->transform(), "amountTMP", UiLayout::At({0.5f, 0}, {0, 6}, {150, 60}), "0", 40);
    // pieces holds the whole wheel in table order, so an index into it is also an index into
    // table.pieces. The lists below hold some of the same pieces again, sorted by kind.
    p->pieces.push_back(piece);
    if (kind == spinRewardType::Gold) p->goldPieces.push_back(piece);
    if (kind == spinRewardType::Brick) p->brickPieces.push_back(piece);
    if (kind == spinRewardType::MeleeCard) p->cardPieces.push_back(piece);
  }
  // Added after the pieces so that it is drawn over them at the centre.
  ui::AddImage(disc->transform(), "img_Hub", UiLayout::Centre({0, 0}, {120, 120}), "Circle", kGold);
  // Belongs to the panel and not to the disc, so it stays at the top while the wheel turns beneath
  // it. The turn of -90 about z is a quarter turn clockwise.
  Image* pointer = ui::AddImage(t, "img_Pointer", kPointer, "Arrow", kRed);
  pointer->transform()->SetLocalEulerAngles({0, 0, -90});

  Button* free = BigButton(t, "spinButtonEnableObj", kSpinButton, kGreen, "FREE SPIN", false,
                           Call(p, &PopupLuckySpin::ButtonSpin));
  // BigButton takes no handler name, so it is filled in afterwards; it has to match the method
  // bound in the call above.
  free->handlerName = "ButtonSpin";
  p->spinButtonEnableObj = free->gameObject();
  // Uses the same layout as the free spin button, because one stands in for the other while the
  // cooldown runs. Both are left switched on here, so the popup has to choose between them through
  // the two object references.
  Image* wait = ui::AddImage(t, "spinButtonDisableObj", kSpinButton, "RoundedRect", kGrey);
  p->spinCooldownTMP = ui::AddText(wait->transform(), "spinCooldownTMP", UiLayout::Fill(10), "10:00", 60);
  p->spinButtonDisableObj = wait->gameObject();
  Button* ads =
      BigButton(t, "spinButtonAdsObj", kSpinAdsButton, kOrange, "SPIN", true, Call(p, &PopupLuckySpin::ButtonSpinAds));
  ads->handlerName = "ButtonSpinAds";
  p->spinButtonAdsObj = ads->gameObject();

  Image* card = ui::AddImage(t, "obj_CardReward", kCard, "RoundedRect", kPurple);
  p->obj_CardReward = card->gameObject();
  // The melee and ranged faces both fill the card and are both left on; the popup has a reference
  // to each so that it can show the right one. The amount further down lies outside the two faces
  // and serves both.
  RectTransform* melee = ui::AddNode(card->transform(), "obj_CardMelee", UiLayout::Fill());
  ui::AddText(melee->transform(), "txt_Kind", UiLayout::At({0.5f, 1}, {0, -30}, {400, 80}), "FREE MELEE", 50);
  ui::AddImage(melee->transform(), "img_Icon", UiLayout::Centre({0, 20}, {200, 200}), "Star", kBlue);
  p->obj_CardMelee = melee->gameObject();
  RectTransform* range = ui::AddNode(card->transform(), "obj_CardRange", UiLayout::Fill());
  ui::AddText(range->transform(), "txt_Kind", UiLayout::At({0.5f, 1}, {0, -30}, {400, 80}), "FREE RANGED", 50);
  ui::AddImage(range->transform(), "img_Icon", UiLayout::Centre({0, 20}, {200, 200}), "Arrow", kBlue);
  p->obj_CardRange = range->gameObject();
  p->cardRewardAmountTMP = ui::AddText(card->transform(), "cardRewardAmountTMP",
                                       UiLayout::At({0.5f, 0}, {0, 30}, {400, 110}), "0", 90, kGold);
  // Hidden as a whole until there is a prize to show. The brick picture below is centred on the
  // same spot and starts hidden as well.
  card->gameObject()->SetActive(false);
  Image* brick = ui::AddImage(t, "obj_BrickReward", UiLayout::Centre({0, 60}, {260, 260}), "Brick");
  p->obj_BrickReward = brick->gameObject();
  brick->gameObject()->SetActive(false);

  // The parent of the disc is the rim, which has the same centre but does not spin. Placed under
  // the disc itself, the start point would turn with the wheel.
  p->rewardSpawner = Spawner(disc->transform()->parent(), "rewardSpawner", "FlyRewardGold");
  p->brickRewardSpawner = Spawner(disc->transform()->parent(), "brickRewardSpawner", "FlyRewardBrick");
  CloseButton(t, Call(p, &PopupLuckySpin::Close));
  return sh.root->gameObject();
}

// --- daily missions ---------------------------------------------------------

constexpr float kMissionRowHeight = 140;
// Stretches with the row, from 30 at the left to 300 short of its right edge. In a row 860 wide
// the text runs from 30 to 560, and the claim button starts at 590, so a wider button needs a
// larger right margin here.
constexpr UiLayout kMissionText = UiLayout{{0, 0}, {1, 1}, {0, 0.5f}, {30, 0}, {-330, 0}};
constexpr UiLayout kMissionClaim = UiLayout::At({1, 0.5f}, {-20, 0}, {250, 110});

MissionTask* BuildMissionRow(Transform* parent, int i) {
  // Rows are 140 high with 12 between them, so their tops lie at -175, -327 and -479, and the
  // third ends at -619.
  UiLayout l = UiLayout::At({0.5f, 1}, {0, -175 - (kMissionRowHeight + 12) * float(i)}, {860, kMissionRowHeight});
  Image* back = ui::AddImage(parent, "MissionTask_" + std::to_string(i), l, "RoundedRect", kRow);
  MissionTask* row = back->gameObject()->AddComponent<MissionTask>();
  row->txt_MissionDes =
      ui::AddText(back->transform(), "txt_MissionDes", kMissionText, "", 44, Color::White(), TextAlignment::MiddleLeft);
  // The click holds a Ref and not the bare pointer, so a press that arrives after the row is gone
  // does nothing.
  Ref<MissionTask> ref(row);
  Button* claim = ui::AddButton(back->transform(), "Btn_Claim", kMissionClaim, {"RoundedRect", kGreen, ""}, [ref] {
    if (ref) ref->Btn_Claim();
  });
  // The button's own background image is kept so that the row can change its look along with the
  // text on it.
  row->img_BtnCollect = claim->gameObject()->GetComponent<Image>();
  row->txt_btn = ui::AddText(claim->transform(), "txt_btn", UiLayout::Fill(6), "CLAIM", 46, kDark);
  // The finished state is one group laid over the row, so a single switch shows or hides the star
  // and its text together. It starts off.
  RectTransform* done = ui::AddNode(back->transform(), "obj_Complete", UiLayout::Fill());
  ui::AddImage(done->transform(), "img_Done", UiLayout::At({1, 0.5f}, {-80, 0}, {110, 110}), "Star", kGold);
  row->txt_Complete = ui::AddText(done->transform(), "txt_Complete", UiLayout::At({1, 0.5f}, {-200, -62}, {560, 50}),
                                  "", 30, kGreen, TextAlignment::MiddleRight);
  row->obj_Complete = done->gameObject();
  done->gameObject()->SetActive(false);
  return row;
}

GameObject* BuildDailyMission(Transform* parent) {
  PopupDailyMission* p = nullptr;
  auto sh = MakeShell(parent, "PopupDailyMission", p);
  Transform* t = sh.table;
  Title(t, "DAILY MISSIONS");
  // The number three is repeated in the slider's range, in "0/3" and in the hint text below;
  // another count of missions has to change all of them.
  for (int i = 0; i < 3; ++i) p->missionTasks.push_back(BuildMissionRow(t, i));
  p->sliderProgress =
      ui::AddSlider(t, "sliderProgress", UiLayout::At({0.5f, 0}, {-120, 265}, {560, 50}), 0, 3, 0, false, kGold);
  p->txt_ProgressTarget =
      ui::AddText(t, "txt_ProgressTarget", UiLayout::At({0.5f, 0}, {250, 245}, {160, 90}), "0/3", 56, kGold);
  ui::AddText(t, "txt_AllHint", UiLayout::At({0.5f, 0}, {0, 110}, {800, 60}), "Claim all three for 10 more bricks", 38,
              kGrey);
  Button* all = BigButton(t, "obj_BtnClaimTarget", kBottomButton, kOrange, "ALL DONE: 10 BRICKS", false,
                          Call(p, &PopupDailyMission::Btn_Claim));
  all->handlerName = "Btn_Claim";
  p->obj_BtnClaimTarget = all->gameObject();
  // Off at first, because the prize for all three missions is not yet due. Its strip, 50 to 220
  // above the bottom, takes in the hint at 110 to 170.
  all->gameObject()->SetActive(false);
  p->brickSpawner = Spawner(t, "brickSpawner", "FlyRewardBrick");
  CloseButton(t, Call(p, &PopupDailyMission::Close));
  return sh.root->gameObject();
}

// The shared smaller panel for popups with a short message and one or two buttons. Positions
// measured from the bottom edge in those builders depend on its height of 820.
constexpr UiLayout kSmallPanel = UiLayout::At({0.5f, 1}, {0, -260}, {900, 820});

GameObject* BuildClaimBrick(Transform* parent) {
  PopupClaimBrick* p = nullptr;
  auto sh = MakeShell(parent, "PopupClaimBrick", p, kSmallPanel);
  Transform* t = sh.table;
  Title(t, "MISSION DONE!");
  ui::AddImage(t, "img_Brick", UiLayout::At({0.5f, 1}, {0, -200}, {200, 200}), "Brick");
  // The amounts on this button and the one below are plain text and are not read from the popup,
  // so a change to the reward has to be repeated here. The play icon marks this one as the choice
  // that shows an advertisement.
  BigButton(t, "Btn_ClaimX2", UiLayout::At({0.5f, 0}, {0, 200}, {620, 170}), kOrange, "10 BRICKS", true,
            Call(p, &PopupClaimBrick::Btn_ClaimX2));
  // The object is kept, and not just the click, so that the popup can show or hide the plain
  // choice by itself.
  p->obj_NoThanks = ui::AddButton(t, "Btn_NoThanks", UiLayout::At({0.5f, 0}, {0, 50}, {460, 120}),
                                  {"RoundedRect", kGrey, "Just 5 bricks", 44}, Call(p, &PopupClaimBrick::Btn_NoThanks))
                        ->gameObject();
  p->brickSpawner = Spawner(t, "brickSpawner", "FlyRewardBrick");
  CloseButton(t, Call(p, &PopupClaimBrick::Close));
  return sh.root->gameObject();
}

// --- gifts ------------------------------------------------------------------

GameObject* BuildOfflineEarning(Transform* parent) {
  PopupOfflineEarning* p = nullptr;
  auto sh = MakeShell(parent, "PopupOfflineEarning", p, kSmallPanel);
  Transform* t = sh.table;
  Title(t, "WELCOME BACK!");
  ui::AddText(t, "txt_Away", UiLayout::At({0.5f, 1}, {0, -170}, {800, 80}), "Your army earned gold while you were away",
              38);
  ui::AddImage(t, "img_Coin", UiLayout::At({0.5f, 1}, {-180, -300}, {130, 130}), "Coin");
  p->txt_GoldReward = ui::AddText(t, "txt_GoldReward", UiLayout::At({0.5f, 1}, {70, -300}, {380, 130}), "0", 90, kGold);
  BigButton(t, "Btn_GetIt", UiLayout::At({0.5f, 0}, {0, 70}, {620, 170}), kGreen, "GET IT", true,
            Call(p, &PopupOfflineEarning::Btn_GetIt));
  p->rewardSpawner = Spawner(t, "rewardSpawner", "FlyRewardGold");
  // The method belongs to PopupBase, so Call is told to treat p as that type; otherwise the two
  // arguments would name different classes. Close is virtual, so an override would still be the
  // one that runs.
  CloseButton(t, Call<PopupBase>(p, &PopupBase::Close));
  return sh.root->gameObject();
}

GameObject* BuildExtraCoin(Transform* parent) {
  PopupExtraCoin* p = nullptr;
  auto sh = MakeShell(parent, "PopupExtraCoin", p, kSmallPanel);
  Transform* t = sh.table;
  Title(t, "FREE GOLD");
  ui::AddImage(t, "img_Coin", UiLayout::At({0.5f, 1}, {-180, -230}, {130, 130}), "Coin");
  p->txt_Reward = ui::AddText(t, "txt_Reward", UiLayout::At({0.5f, 1}, {70, -230}, {380, 130}), "0", 90, kGold);
  // No play icon here, unlike the offline gift, since this button is not marked as showing an
  // advertisement.
  BigButton(t, "Btn_Collect", UiLayout::At({0.5f, 0}, {0, 70}, {620, 170}), kGreen, "COLLECT", false,
            Call(p, &PopupExtraCoin::Btn_Collect));
  p->rewardSpawner = Spawner(t, "rewardSpawner", "FlyRewardGold");
  CloseButton(t, Call(p, &PopupExtraCoin::Btn_Close), "Btn_Close");
  return sh.root->gameObject();
}

// --- soldiers ---------------------------------------------------------------

GameObject* BuildNewCharacter(Transform* parent) {
  PopupNewCharacter* p = nullptr;
  auto sh = MakeShell(parent, "PopupNewCharacter", p);
  Transform* t = sh.table;
  Title(t, "NEW SOLDIER!");
  // Despite the field's name this is not the heading: Title has already made a node called
  // "txt_Title" with fixed text, while the popup writes into this second line, whose node is
  // "txt_Kind".
  p->txt_Title = ui::AddText(t, "txt_Kind", UiLayout::At({0.5f, 1}, {0, -160}, {800, 80}), "", 50);
  Image* halo = ui::AddImage(t, "img_Halo", UiLayout::At({0.5f, 1}, {0, -230}, {320, 320}), "Circle", kRow);
  p->icon = ui::AddImage(halo->transform(), "icon", UiLayout::Fill(50), "Star");
  ui::AddText(t, "txt_HpLabel", UiLayout::At({0.5f, 1}, {-200, -565}, {300, 70}), "HEALTH", 40, kGrey);
  p->hp = ui::AddText(t, "hp", UiLayout::At({0.5f, 1}, {-200, -630}, {300, 90}), "0", 70, kGreen);
  ui::AddText(t, "txt_DamageLabel", UiLayout::At({0.5f, 1}, {200, -565}, {300, 70}), "DAMAGE", 40, kGrey);
  p->damage = ui::AddText(t, "damage", UiLayout::At({0.5f, 1}, {200, -630}, {300, 90}), "0", 70, kRed);
  // The only way out of this popup, as no corner button is added.
  ui::AddButton(t, "Btn_Ok", kBottomButton, {"RoundedRect", kGreen, "GREAT!", 60}, Call(p, &PopupNewCharacter::Close),
                "Close");
  return sh.root->gameObject();
}

// Makes one roster row, used as the template for the list. It is passed as a function, so each
// call gives a fresh row with its own texts and icons.
CharacterStatUI* BuildCharacterRow(Transform* parent) {
  RectTransform* rt = ui::AddNode(parent, "CharacterStatUI", UiLayout::At({0.5f, 1}, {0, 0}, {840, 130}));
  ui::AddImage(rt->transform(), "img_Back", UiLayout::Fill(), "RoundedRect", kRow);
  CharacterStatUI* row = rt->gameObject()->AddComponent<CharacterStatUI>();
  row->txt_Level = ui::AddText(rt->transform(), "txt_Level", UiLayout::At({0, 0.5f}, {20, 0}, {130, 100}), "Lv.1", 40,
                               kGold, TextAlignment::MiddleLeft);
  // The unlocked and locked groups put their icon in the same place, 160 from the left, so only
  // one of them should be on at a time. The level and the two numbers lie outside both groups and
  // show in either state.
  RectTransform* unlock = ui::AddNode(rt->transform(), "obj_Unlock", UiLayout::Fill());
  row->iconUnlock = ui::AddImage(unlock->transform(), "iconUnlock", UiLayout::At({0, 0.5f}, {160, 0}, {100, 100}));
  row->obj_Unlock = unlock->gameObject();
  RectTransform* lock = ui::AddNode(rt->transform(), "obj_Lock", UiLayout::Fill());
  row->iconLock = ui::AddImage(lock->transform(), "iconLock", UiLayout::At({0, 0.5f}, {160, 0}, {100, 100}));
  ui::AddImage(lock->transform(), "img_Lock", UiLayout::At({0, 0.5f}, {215, -25}, {56, 56}), "Lock", kGold);
  row->obj_Lock = lock->gameObject();
  row->hp = ui::AddText(rt->transform(), "hp", UiLayout::At({0, 0.5f}, {300, 0}, {250, 90}), "0", 44, kGreen);
  row->damage = ui::AddText(rt->transform(), "damage", UiLayout::At({0, 0.5f}, {570, 0}, {250, 90}), "0", 44, kRed);
  // Handed over switched off, so an unfilled row with "Lv.1" and zeros is not seen; whoever fills
  // the row has to switch it on.
  rt->gameObject()->SetActive(false);
  return row;
}

GameObject* BuildAllCharacter(Transform* parent) {
  PopupAllCharacter* p = nullptr;
  auto sh = MakeShell(parent, "PopupAllCharacter", p);
  Transform* t = sh.table;
  Title(t, "HEROES");
  // Makes one tab with two faces, blue for chosen and grey for not, and hands both back through
  // the references. Neither is switched off here; the popup sets them when a tab is picked. The
  // label is added last so that it stays above either face.
  auto tab = [&](const char* name, const char* handler, const char* label, float x, void (PopupAllCharacter::*fn)(),
                 Ref<GameObject>& on, Ref<GameObject>& off) {
    Button* b = ui::AddButton(t, name, UiLayout::At({0.5f, 1}, {x, -170}, {380, 110}), {"RoundedRect", kDark, ""},
                              Call(p, fn), handler);
    on = ui::AddImage(b->transform(), "obj_Enable", UiLayout::Fill(), "RoundedRect", kBlue)->gameObject();
    off = ui::AddImage(b->transform(), "obj_Disable", UiLayout::Fill(), "RoundedRect", kGrey)->gameObject();
    ui::AddText(b->transform(), "txt_Label", UiLayout::Fill(), label, 48);
  };
  tab("btn_Melee", "Btn_Melee", "MELEE", -200, &PopupAllCharacter::Btn_Melee, p->obj_MeleeEnable, p->obj_MeleeDisable);
  tab("btn_Range", "Btn_Range", "RANGED", 200, &PopupAllCharacter::Btn_Range, p->obj_RangeEnable, p->obj_RangeDisable);
  // Both headings are one text whose spacing comes from the blanks inside it. Moving the hp or
  // damage column in BuildCharacterRow means adjusting this string too.
  ui::AddText(t, "txt_Head", UiLayout::At({0.5f, 1}, {60, -280}, {700, 50}), "HEALTH            DAMAGE", 34, kGrey);
  ScrollRect* list = ui::AddScrollList(t, "scrollRect", UiLayout::At({0.5f, 0}, {0, 30}, {860, 590}), 10);
  // Rows go under the content node so that they scroll; if the list has none, they go under the
  // list itself.
  p->contentTransform = list->content ? list->content->transform() : list->transform();
  p->rowTemplate = BuildCharacterRow;
  CloseButton(t, Call(p, &PopupAllCharacter::Close));
  return sh.root->gameObject();
}

// --- settings, rating, no internet -----------------------------------------

GameObject* BuildSetting(Transform* parent) {
  PopupSetting* p = nullptr;
  auto sh = MakeShell(parent, "PopupSetting", p, UiLayout::At({0.5f, 1}, {0, -260}, {900, 620}));
  Transform* t = sh.table;
  Title(t, "SETTINGS");
  // Makes a label and one button with an ON and an OFF face over each other. Each word is a child
  // of its face, so it disappears with it, and PopupSetting::UpdateToggle picks the face each time
  // the popup is enabled.
  auto line = [&](const char* label, const char* name, float y, void (PopupSetting::*fn)(), Ref<GameObject>& on,
                  Ref<GameObject>& off) {
    ui::AddText(t, std::string("txt_") + label, UiLayout::At({0.5f, 1}, {-190, y}, {400, 140}), label, 60,
                Color::White(), TextAlignment::MiddleLeft);
    Button* b =
        ui::AddButton(t, name, UiLayout::At({0.5f, 1}, {220, y}, {300, 140}), {"RoundedRect", kDark, ""}, Call(p, fn));
    on = ui::AddImage(b->transform(), "obj_On", UiLayout::Fill(), "RoundedRect", kGreen)->gameObject();
    ui::AddText(on->transform(), "txt", UiLayout::Fill(), "ON", 56);
    off = ui::AddImage(b->transform(), "obj_Off", UiLayout::Fill(), "RoundedRect", kGrey)->gameObject();
    ui::AddText(off->transform(), "txt", UiLayout::Fill(), "OFF", 56);
  };
  // The lines are 140 high and start 200 apart, so the second one ends at -560 inside a panel 620
  // high. A third line would need a taller panel.
  line("Music", "Btn_Music", -220, &PopupSetting::Btn_Music, p->obj_MusicOn, p->obj_MusicOff);
  line("Sound", "Btn_Sound", -420, &PopupSetting::Btn_Sound, p->obj_SoundOn, p->obj_SoundOff);
  CloseButton(t, Call(p, &PopupSetting::Close));
  return sh.root->gameObject();
}

GameObject* BuildRateGame(Transform* parent) {
  PopupRateGame* p = nullptr;
  auto sh = MakeShell(parent, "PopupRateGame", p, kSmallPanel);
  Transform* t = sh.table;
  Title(t, "RATE US");
  ui::AddText(t, "txt_Ask", UiLayout::At({0.5f, 1}, {0, -150}, {800, 70}), "Enjoying the game?", 44);
  // Five stars at -320, -160, 0, 160 and 320, each 130 wide with 30 between them. They are
  // pictures only; the answer is given with the buttons below.
  for (int i = 0; i < 5; ++i)
    ui::AddImage(t, "img_Star_" + std::to_string(i),
                 UiLayout::At({0.5f, 1}, {-320 + 160.0f * float(i), -250}, {130, 130}), "Star");
  BigButton(t, "Btn_5Stars", UiLayout::At({0.5f, 0}, {0, 200}, {620, 170}), kGreen, "RATE 5 STARS", false,
            Call(p, &PopupRateGame::Btn_5Stars));
  ui::AddButton(t, "Btn_Below5Stars", UiLayout::At({0.5f, 0}, {0, 50}, {460, 120}),
                {"RoundedRect", kGrey, "Not really", 44}, Call(p, &PopupRateGame::Btn_Below5Stars));
  // Bound to Btn_Close and not to Close, so that leaving by the corner also records an answer. A
  // direct Close would shut the popup without writing starRate.
  CloseButton(t, Call(p, &PopupRateGame::Btn_Close), "Btn_Close");
  return sh.root->gameObject();
}

GameObject* BuildNoInternet(Transform* parent) {
  PopupNoInternet* p = nullptr;
  auto sh = MakeShell(parent, "PopupNoInternet", p, kSmallPanel);
  Transform* t = sh.table;
  Title(t, "NO INTERNET", kRed);
  ui::AddText(t, "txt_Message", UiLayout::At({0.5f, 1}, {0, -240}, {800, 220}),
              "Turn on your connection\nto keep playing.", 52);
  // There is deliberately no corner button: Btn_Ok refuses to close while the device is offline,
  // and an X would be a way round that.
  ui::AddButton(t, "Btn_Ok", kBottomButton, {"RoundedRect", kGreen, "OK", 64}, Call(p, &PopupNoInternet::Btn_Ok));
  return sh.root->gameObject();
}

// --- debug panel ------------------------------------------------------------

// Below the counters and clear of the bottom banner.
constexpr UiLayout kCheatPanel = UiLayout::At({0.5f, 1}, {0, -160}, {1000, 1600});

GameObject* BuildCheat(Transform* parent) {
  // RegisterSidePopups makes the same check, so this one matters only if the builder is reached
  // some other way. It returns before any node is made, and the caller gets a null object.
  if (!PopupCheat::Allowed()) {
    Log::Error("Lỗi PopupCheat: the debug panel exists only in development runs");
    return nullptr;
  }
  PopupCheat* p = nullptr;
  auto sh = MakeShell(parent, "PopupCheat", p, kCheatPanel);
  Transform* t = sh.table;
  Title(t, "DEBUG", kOrange);
  p->txt_currentlevel =
      ui::AddText(t, "txt_currentlevel", UiLayout::At({0.5f, 1}, {0, -150}, {900, 60}), "", 36, kGrey);
  // A cursor that moves down the panel. The helpers below capture it by reference and lower it
  // after each row, so the order of the calls is the layout: the five inputs land at -230, -355,
  // -480, -605 and -730.
  float y = -230;
  auto input = [&](const char* name, const char* hint, const char* button, const char* handler,
                   void (PopupCheat::*fn)(), Ref<InputField>& field) {
    // The same number field serves all five rows, the label included, because PopupCheat::Edit
    // puts the word "Level" in front of what is typed.
    field = ui::AddNumberInput(t, name, UiLayout::At({0.5f, 1}, {-230, y}, {440, 110}), hint);
    ui::AddButton(t, std::string("btn_") + handler, UiLayout::At({0.5f, 1}, {240, y}, {440, 110}),
                  {"RoundedRect", kBlue, button, 38}, Call(p, fn), handler);
    y -= 125;
  };
  input("inputLevel", "level data #", "Play level data", "GoToLevel", &PopupCheat::GoToLevel, p->inputLevel);
  input("inputLevelText", "label", "Set level label", "Edit", &PopupCheat::Edit, p->inputLevelText);
  input("inputLevelText1", "level #", "Jump to level", "Btn_GoTolevel", &PopupCheat::Btn_GoTolevel, p->inputLevelText1);
  input("inputLevelMelee", "melee lv", "Spawn melee", "Btn_SpawnMelee", &PopupCheat::Btn_SpawnMelee,
        p->inputLevelMelee);
  input("inputLevelRange", "ranged lv", "Spawn ranged", "Btn_SpawnRange", &PopupCheat::Btn_SpawnRange,
        p->inputLevelRange);
  ui::AddButton(t, "Btn_CheatBrick", UiLayout::At({0.5f, 1}, {-230, y}, {440, 110}),
                {"RoundedRect", kOrange, "+100 bricks", 40}, Call(p, &PopupCheat::Btn_CheatBrick));
  Ref<PopupCheat> rp(p);
  // Btn_SaveReplay returns a path that a click has no use for, so a lambda calls it and drops the
  // result. The Ref keeps a late press from reaching a panel that is gone.
  ui::AddButton(t, "Btn_SaveReplay", UiLayout::At({0.5f, 1}, {240, y}, {440, 110}),
                {"RoundedRect", kBlue, "Save replay", 40}, [rp] {
                  if (PopupCheat* x = rp.get()) x->Btn_SaveReplay();
                });
  y -= 85;
  // Stays empty until a save is tried; Btn_SaveReplay then writes the path or the reason into it.
  p->txt_replay = ui::AddText(t, "txt_replay", UiLayout::At({0.5f, 1}, {0, y}, {960, 50}), "", 28, kGrey);
  y -= 105;
  // Switches are made in the off state and have no action bound to them. PopupCheat::Show sets
  // them from the current flags and PopupCheat::Close reads them back, so a new switch needs a
  // line in both.
  auto toggle = [&](const char* name, const char* label, Ref<Toggle>& out) {
    out = ui::AddToggle(t, name, UiLayout::At({0.5f, 1}, {-380, y}, {90, 90}), false);
    ui::AddText(t, std::string("txt_") + name, UiLayout::At({0.5f, 1}, {80, y}, {720, 90}), label, 40, Color::White(),
                TextAlignment::MiddleLeft);
    y -= 100;
  };
  toggle("toggle_HideUIGameplay", "Hide the interface", p->toggle_HideUIGameplay);
  toggle("toggle_CheatGold", "Gold 999,999,999", p->toggle_CheatGold);
  toggle("toggle_NoBanner", "No banner", p->toggle_NoBanner);
  toggle("toggle_NoInter", "No interstitial", p->toggle_NoInter);
  toggle("toggle_NoReward", "Rewarded ads pay at once", p->toggle_NoReward);
  ui::AddText(t, "txt_Apply", UiLayout::At({0.5f, 0}, {0, 20}, {900, 60}), "Switches apply when the panel closes", 34,
              kGrey);
  // This button is also what applies the switches, since PopupCheat::Close reads them; it must not
  // be bound to the base class's Close alone.
  CloseButton(t, Call(p, &PopupCheat::Close));
  return sh.root->gameObject();
}

}  // namespace

// Each name is the same string that the builder passes to MakeShell, so a rename has to be made in
// both places. Where no layers are given, as for the brick claim, the defaults of Popup apply.
void RegisterSidePopups(GameRegistry& r) {
  using L = CounterLayer;
  r.Popup<PopupLuckySpin>("PopupLuckySpin", BuildLuckySpin, L::Under, L::Under);
  r.Popup<PopupDailyMission>("PopupDailyMission", BuildDailyMission, L::Over, L::Under);
  r.Popup<PopupClaimBrick>("PopupClaimBrick", BuildClaimBrick);
  r.Popup<PopupOfflineEarning>("PopupOfflineEarning", BuildOfflineEarning, L::Over, L::Over);
  r.Popup<PopupExtraCoin>("PopupExtraCoin", BuildExtraCoin, L::Under, L::Under);
  r.Popup<PopupNewCharacter>("PopupNewCharacter", BuildNewCharacter, L::Over, L::Over);
  r.Popup<PopupAllCharacter>("PopupAllCharacter", BuildAllCharacter, L::Over, L::Over);
  r.Popup<PopupSetting>("PopupSetting", BuildSetting, L::Over, L::Over);
  r.Popup<PopupRateGame>("PopupRateGame", BuildRateGame, L::Over, L::Over);
  r.Popup<PopupNoInternet>("PopupNoInternet", BuildNoInternet, L::Over, L::Over);
  // In a run that is not a development run the name is never registered, so the panel cannot be
  // asked for by name.
  if (PopupCheat::Allowed()) r.Popup<PopupCheat>("PopupCheat", BuildCheat, L::Over, L::Over);
}

}  // namespace cf
