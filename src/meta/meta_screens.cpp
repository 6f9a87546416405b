// The look of the end-of-level, loss, level-rise and lucky-box popups: a dark
// rounded panel in the middle of the screen, a big title, big rounded
// buttons at the bottom. Layout numbers stand at the top of each builder.
#include "meta/meta_screens.h"

#include "meta/meta_popups.h"
#include "meta/popup_end_level.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/fly_reward.h"
#include "presentation/palette.h"

namespace cf {
namespace {

using namespace palette;

constexpr Color kPanel{0.10f, 0.14f, 0.28f, 0.95f};
constexpr Color kShade{0, 0, 0, 0.6f};

// The panel stays above the bottom medium rectangle ad (the lower 790 units).
// Under the counters' row (they are raised over some popups to show a payout).
constexpr UiLayout kPanelLayout = UiLayout::At({0.5f, 1}, {0, -165}, {940, 960});
// The first pair is the anchor, where y = 1 is the panel's top edge; the second is the offset from
// it and the third the size. The element's own matching point sits on the anchor, so a negative y
// moves a top-anchored element down.
constexpr UiLayout kTitle = UiLayout::At({0.5f, 1}, {0, -50}, {860, 150});
constexpr UiLayout kGoldLine = UiLayout::At({0.5f, 1}, {0, -200}, {620, 120});
constexpr float kBarWidth = 800;
constexpr UiLayout kBar = UiLayout::At({0.5f, 0.5f}, {0, 50}, {kBarWidth, 90});
// A marker riding above the bar, pointing down at the multiplier it stands
// on, so the multiplier itself stays readable.
constexpr UiLayout kIndicator = UiLayout::Centre({0, 74}, {60, 60});
// A reward button that plays an advertisement: the ad mark, what it does, and the amount with its coin.
constexpr UiLayout kAdMark = UiLayout::At({0, 0.5f}, {24, 0}, {110, 110});
constexpr UiLayout kAdCaption = UiLayout::At({0.5f, 1}, {40, -14}, {440, 60});
constexpr UiLayout kAdAmount = UiLayout::At({0.5f, 0}, {20, 14}, {360, 84});
constexpr UiLayout kAdCoin = UiLayout::At({1, 0}, {-30, 22}, {70, 70});
constexpr UiLayout kButtonRow = UiLayout::At({0.5f, 0}, {0, 30}, {860, 380});
// The end of a level makes room at the top for its three stars (the middle
// one larger and higher), and the lines under them move down to match.
constexpr float kStarSide = 190;
constexpr UiLayout kStarSlots[3] = {UiLayout::At({0.5f, 1}, {-kStarSide, -40}, {130, 130}),
                                    UiLayout::At({0.5f, 1}, {0, -18}, {170, 170}),
                                    UiLayout::At({0.5f, 1}, {kStarSide, -40}, {130, 130})};
constexpr UiLayout kEndTitle = UiLayout::At({0.5f, 1}, {0, -190}, {860, 125});
constexpr UiLayout kEndGoldLine = UiLayout::At({0.5f, 1}, {0, -318}, {620, 100});
// The coin's middle lies at -330 - 38 = -368 and the amount's at -318 - 50 = -368, so both stand
// on one line. A change to either height needs a new offset.
constexpr UiLayout kEndGoldCoin = UiLayout::At({0.5f, 1}, {-95, -330}, {76, 76});
constexpr UiLayout kEndGoldAmount = UiLayout::At({0.5f, 1}, {110, -318}, {300, 100});
constexpr UiLayout kEndBar = UiLayout::At({0.5f, 0.5f}, {0, -50}, {kBarWidth, 90});
constexpr UiLayout kEndButtonRow = UiLayout::At({0.5f, 0}, {0, 30}, {860, 330});
constexpr Color kStarSlot{0, 0, 0, 0.45f};  // an empty star: a darker shape in the panel
// The lucky box's best prize: its coin, then the amount reading from it.
constexpr UiLayout kBestCoin = UiLayout::At({0.5f, 1}, {-95, -222}, {76, 76});
constexpr UiLayout kBestAmount = UiLayout::At({0.5f, 1}, {110, -200}, {300, 120});
// In the end-of-level button row, which spans 30 to 360 above the panel's bottom, this takes the
// top 170 units, down to 190. kSmallButton covers 20 to 130, so the two don't touch.
constexpr UiLayout kBigButton = UiLayout::At({0.5f, 1}, {0, 0}, {620, 170});
constexpr UiLayout kSmallButton = UiLayout::At({0.5f, 0}, {0, 20}, {420, 110});
constexpr UiLayout kSpawner = UiLayout::Centre({0, -120}, {10, 10});

// What a builder needs after MakeShell: the root it returns to its caller, and the panel that the
// widgets go under. Both are plain pointers into the scene tree and own nothing.
struct Shell {
  RectTransform* root;
  Transform* table;
};

// Builds the frame the popups share: a full-size root carrying the popup component, a shade, and
// the panel. The new component comes back through `popup`, so the caller can fill in its fields.
template <class P>
Shell MakeShell(Transform* parent, const std::string& name, P*& popup) {
  RectTransform* rt = ui::AddNode(parent, name, UiLayout::Fill());
  ui::AddImage(rt->transform(), "img_Shade", UiLayout::Fill(), "", kShade);
  Image* panel = ui::AddImage(rt->transform(), "table", kPanelLayout, "RoundedRect", kPanel);
  popup = rt->gameObject()->AddComponent<P>();
  popup->rectTransform = rt;
  popup->tableTransform = panel->transform();
  popup->tableRectTransform = panel->gameObject()->GetComponent<RectTransform>();
  // The root is switched off before the builder adds its widgets, so the popup stays hidden while
  // it is put together.
  rt->gameObject()->SetActive(false);
  return {rt, panel->transform()};
}

// Turns a popup's method into a button callback. The popup is held through a Ref and checked at
// each press, so a press after it is gone does nothing.
template <class P>
std::function<void()> Call(P* p, void (P::*fn)()) {
  Ref<P> r(p);
  return [r, fn] {
    if (P* x = r.get()) (x->*fn)();
  };
}

FlyRewardSpawner* Spawner(Transform* parent) {
  RectTransform* rt = ui::AddNode(parent, "rewardSpawner", kSpawner);
  auto* s = rt->gameObject()->AddComponent<FlyRewardSpawner>();
  s->flyRewardTemplate = {"FlyRewardGold"};
  // The time between two icons and the time one icon flies. Fly in meta_common.cpp works out the
  // counter's wait and rise from these fields, so changing them also shifts when the counter
  // moves.
  s->spawnTime = 0.06f;
  s->flyTime = 0.7f;
  return s;
}

// The face of a reward button that plays an advertisement; its amount text.
Text* AdRewardFace(Transform* button, const char* caption) {
  // On a white disc, so the mark reads on a button of any colour.
  Image* disc = ui::AddImage(button, "img_AdDisc", kAdMark, "Circle", Color::White());
  // The decorations don't take part in hit tests, so a press on them reaches the button
  // underneath.
  disc->raycastTarget = false;
  ui::AddImage(disc->transform(), "img_Ad", UiLayout::Centre({0, 0}, {84, 84}), "Play")->raycastTarget = false;
  ui::AddText(button, "txt_Caption", kAdCaption, caption, 42)->raycastTarget = false;
  ui::AddImage(button, "img_Coin", kAdCoin, "Coin")->raycastTarget = false;
  // The "0" only holds the place: the caller stores this text in its popup, where the real amount
  // can be written.
  Text* amount = ui::AddText(button, "txt_Gold", kAdAmount, "0", 64);
  amount->raycastTarget = false;
  return amount;
}

}  // namespace

// Builds the won and the lost outcome into one popup. Their titles share one place, as do their
// button groups, so only one of each pair may be active at a time.
GameObject* BuildEndLevel(Transform* parent) {
  PopupEndLevel* p = nullptr;
  Shell sh = MakeShell(parent, "PopupEndLevel", p);
  Transform* t = sh.table;
  // Dark slots, and the gold stars a won level pops into them.
  for (int i = 0; i < 3; ++i) {
    Image* slot = ui::AddImage(t, "img_StarSlot" + std::to_string(i), kStarSlots[i], "Star", kStarSlot);
    slot->raycastTarget = false;
    // The star is a child that fills its slot, so it takes on the slot's size, the larger middle
    // one included. The popup keeps only the star's transform, and the dark slot stays behind it.
    Image* star = ui::AddImage(slot->transform(), "img_Star", UiLayout::Fill(), "Star", Color::White());
    star->raycastTarget = false;
    p->stars[std::size_t(i)] = star->transform();
  }
  p->victoryTitleObj = ui::AddText(t, "txt_Victory", kEndTitle, "VICTORY!", 100, kGold)->gameObject();
  p->loseTitleObj = ui::AddText(t, "txt_Lose", kEndTitle, "DEFEAT", 100, kRed)->gameObject();
  p->earnGoldBG = ui::AddImage(t, "img_EarnGoldBG", kEndGoldLine, "RoundedRect", kDark);
  // The coin, then the amount reading from it; not on the line's background,
  // which a lost battle's pay hides.
  ui::AddImage(t, "img_Coin", kEndGoldCoin, "Coin")->raycastTarget = false;
  p->goldEarnedTMP = ui::AddText(t, "txt_GoldEarned", kEndGoldAmount, "0", 72, kGold);
  // Aligned to the left so that a longer number grows away from the coin.
  p->goldEarnedTMP->alignment = TextAlignment::MiddleLeft;
  RectTransform* bar = ui::AddNode(t, "bonusBar", kEndBar);
  p->bonusBarRectTransform = bar;
  // Both arrays run from left to right and belong together index by index. The labels are only
  // text, so a new multiplier has to be changed here and wherever the bonus is worked out.
  const Color seg[5] = {kBlue, kGreen, kOrange, kGreen, kBlue};
  const char* label[5] = {"x2", "x3", "x5", "x3", "x2"};
  // Each segment gets 800 / 5 = 160 units. Their centres fall at -320, -160, 0, 160 and 320, and a
  // width of 154 leaves a gap of 6.
  float a = kBarWidth / 5;
  for (int i = 0; i < 5; ++i) {
    UiLayout l = UiLayout::Centre({-2 * a + a * float(i), 0}, {a - 6, 90});
    Image* s = ui::AddImage(bar->transform(), std::string("seg_") + std::to_string(i), l, "RoundedRect", seg[i]);
    ui::AddText(s->transform(), "txt", UiLayout::Fill(), label[i], 44);
    // Light k lights segment 4 - k (light 0 is the right end).
    Image* light = ui::AddImage(s->transform(), "obj_Light", UiLayout::Fill(), "RoundedRect", {1, 1, 1, 0.35f});
    light->raycastTarget = false;
    p->obj_Light[std::size_t(4 - i)] = light->gameObject();
  }
  Image* marker = ui::AddImage(bar->transform(), "indicator", kIndicator, "Arrow", Color::White());
  // Turns the picture a quarter turn clockwise, which brings an arrow drawn pointing right to
  // point down at the bar.
  marker->transform()->SetLocalEulerAngles({0, 0, -90});
  marker->raycastTarget = false;
  p->indicatorTransform = marker->transform();

  // Each outcome's button sits in a node of its own, so the popup can switch it through
  // victory_btn or lose_btn.
  auto group = [&](const char* name) { return ui::AddNode(t, name, kEndButtonRow); };
  RectTransform* win = group("victory_btn");
  Button* claim = ui::AddButton(win->transform(), "ClaimButton", kBigButton, {"RoundedRect", kGreen, ""},
                                Call(p, &PopupEndLevel::ClaimButton));
  p->goldInClaimButton = AdRewardFace(claim->transform(), "CLAIM BONUS");
  p->victory_btn = win->gameObject();
  RectTransform* lose = group("lose_btn");
  Button* skip = ui::AddButton(lose->transform(), "Btn_SkipLevel", kBigButton, {"RoundedRect", kOrange, ""},
                               Call(p, &PopupEndLevel::Btn_SkipLevel));
  p->goldInLoseLevel = AdRewardFace(skip->transform(), "SKIP LEVEL");
  p->lose_btn = lose->gameObject();
  // Added to the panel and not to either group, so switching the groups doesn't affect it.
  p->noThanksButtonObj = ui::AddButton(t, "NoThanksButton", kSmallButton, {"RoundedRect", kGrey, "No thanks", 44},
                                       Call(p, &PopupEndLevel::NoThanksButton))
                             ->gameObject();
  p->rewardSpawner = Spawner(t);
  return sh.root->gameObject();
}

// The two buttons are 170 tall with centres 220 apart, which leaves 50 between them. The lower one
// ends at -405, 75 above the panel's bottom edge at -480.
GameObject* BuildLose(Transform* parent) {
  PopupLose* p = nullptr;
  Shell sh = MakeShell(parent, "PopupLose", p);
  Transform* t = sh.table;
  ui::AddText(t, "txt_Title", kTitle, "YOUR CROWD FELL", 90, kRed);
  ui::AddButton(t, "Btn_TryAgain", UiLayout::Centre({0, -100}, {620, 170}), {"RoundedRect", kGreen, "Try again", 60},
                Call(p, &PopupLose::Btn_TryAgain));
  ui::AddButton(t, "Btn_SkipLevel", UiLayout::Centre({0, -320}, {620, 170}), {"RoundedRect", kOrange, "Skip level", 60},
                Call(p, &PopupLose::Btn_SkipLevel));
  return sh.root->gameObject();
}

// Serves as PopupLevelRise's rowTemplate. It only creates the widgets and ties them to the
// component; texts, fill and button states come from LevelReward::Init.
LevelReward* BuildRow(Transform* parent) {
  RectTransform* rt = ui::AddNode(parent, "LevelReward", UiLayout::At({0.5f, 1}, {0, 0}, {860, 200}));
  ui::AddImage(rt->transform(), "img_Back", UiLayout::Fill(), "RoundedRect", kDark);
  auto* r = rt->gameObject()->AddComponent<LevelReward>();
  r->txt_Level =
      ui::AddText(rt->transform(), "txt_Level", UiLayout::At({0, 0.5f}, {20, 0}, {140, 140}), "0", 60, kGold);
  Image* track =
      ui::AddImage(rt->transform(), "img_Track", UiLayout::At({0, 0.5f}, {170, -60}, {260, 24}), "RoundedRect", kGrey);
  Image* fill = ui::AddImage(track->transform(), "img_Fill", UiLayout::Fill(), "RoundedRect", kGreen);
  // Without the filled type, the fillAmount that LevelReward::Init sets (0, 0.7 or 1) would not
  // shorten the bar.
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  r->fillImage = fill;
  r->txt_Coin = ui::AddText(rt->transform(), "txt_Coin", UiLayout::At({0, 0.5f}, {170, 20}, {260, 80}), "0", 50);
  // This height is provisional: LevelReward::Init sets y to 95 whenever the label is shown.
  r->txt_currentLevel =
      ui::AddText(rt->transform(), "txt_currentLevel", UiLayout::At({0, 0.5f}, {170, 0}, {260, 60}), "", 36);
  // The two buttons capture this Ref and not the raw pointer, so a press is ignored once the row
  // is gone.
  Ref<LevelReward> ref(r);
  Button* c = ui::AddButton(rt->transform(), "Claim", UiLayout::At({1, 0.5f}, {-230, 0}, {190, 150}),
                            {"RoundedRect", kGreen, "Claim", 40}, [ref] {
                              if (ref) ref->Claim();
                            });
  r->obj_Claim = c->gameObject();
  r->claimTransform = c->transform();
  Button* ca = ui::AddButton(rt->transform(), "ClaimAds", UiLayout::At({1, 0.5f}, {-20, 0}, {190, 150}),
                             {"RoundedRect", kOrange, "", 40}, [ref] {
                               if (ref) ref->ClaimAds();
                             });
  r->txt_CoinAds = ui::AddText(ca->transform(), "txt_CoinAds", UiLayout::Fill(), "0", 40);
  r->obj_ClaimAds = ca->gameObject();
  // The lock spans 120 to 240 units from the right edge, over parts of both claim buttons. That
  // works because Init shows it only while wins are below the level, when both buttons are hidden.
  r->obj_CannotClaim =
      ui::AddImage(rt->transform(), "obj_CannotClaim", UiLayout::At({1, 0.5f}, {-120, 0}, {120, 120}), "Lock", kGrey)
          ->gameObject();
  // The row is handed over inactive; PopupLevelRise::Init switches the rows on after it has put
  // them in order.
  rt->gameObject()->SetActive(false);
  return r;
}

// No rows are made here. The popup receives the template and the milestones, and creates the rows
// at its first Show.
GameObject* BuildLevelRise(Transform* parent) {
  PopupLevelRise* p = nullptr;
  Shell sh = MakeShell(parent, "PopupLevelRise", p);
  Transform* t = sh.table;
  ui::AddText(t, "txt_Title", kTitle, "LEVEL RISE", 100, kGold);
  // Centred at -95 and 700 tall, the list runs from 255 down to -445 in a panel that reaches from
  // 480 to -480. That clears the title, which ends at 280.
  ScrollRect* list = ui::AddScrollList(t, "scrollRect", UiLayout::Centre({0, -95}, {880, 700}), 16);
  p->scrollRect = list;
  // If the list has no content node, the rows go directly under the list itself.
  p->levelRewardParent = list->content ? list->content->transform() : list->transform();
  p->rowTemplate = BuildRow;
  // The popup gets its own copy of the milestones. Init compares its length with the rows made, so
  // it must be set before the first Show.
  p->listReward = LevelRiseTable();
  ui::AddButton(t, "Btn_Close", UiLayout::At({1, 1}, {-20, -20}, {120, 120}), {"RoundedRect", kRed, "X", 60},
                Call(p, &PopupLevelRise::Btn_Close));
  p->rewardSpawner = Spawner(t);
  return sh.root->gameObject();
}

// Places everything once. Prizes, keys and the choice of buttons are set by PopupLuckyBox::Show,
// which must run before the contents mean anything.
GameObject* BuildLuckyBox(Transform* parent) {
  PopupLuckyBox* p = nullptr;
  Shell sh = MakeShell(parent, "PopupLuckyBox", p);
  Transform* t = sh.table;
  ui::AddText(t, "txt_Title", kTitle, "LUCKY BOX", 100, kGold);
  ui::AddImage(t, "img_BestCoin", kBestCoin, "Coin")->raycastTarget = false;
  p->bestPriceTMP = ui::AddText(t, "txt_BestPrice", kBestAmount, "0", 64, kGold);
  p->bestPriceTMP->alignment = TextAlignment::MiddleLeft;
  for (int i = 0; i < 3; ++i) {
    // The three places are at -130, 0 and 130. The full and the empty key share the same layout,
    // so RefreshKeys changes the picture just by switching one off and the other on.
    UiLayout l = UiLayout::At({0.5f, 1}, {-130 + 130.0f * float(i), -330}, {80, 80});
    p->keys[std::size_t(i)] = ui::AddImage(t, "key_" + std::to_string(i), l, "Key", kGold)->gameObject();
    p->emptyKeys[std::size_t(i)] = ui::AddImage(t, "emptyKey_" + std::to_string(i), l, "Key", kGrey)->gameObject();
  }
  for (int i = 0; i < 9; ++i) {
    // The remainder gives the column and the whole quotient the row: box 5 is column 2, row 1, at
    // x = 250 and y = -132. Boxes of 220 by 120 leave gaps of 30 across and 12 down.
    float x = -250 + 250.0f * float(i % 3), y = -132.0f * float(i / 3);
    // Created without an action, because the Box it should call lives on the button's own object
    // and can only be added afterwards.
    Button* b = ui::AddButton(t, "Box_" + std::to_string(i), UiLayout::Centre({x, y}, {220, 120}),
                              {"RoundedRect", Color{0.16f, 0.22f, 0.42f, 1}, ""}, {}, "Btn_OpenBox");
    Box* box = b->gameObject()->AddComponent<Box>();
    Ref<Box> ref(box);
    // The press goes to the Box and not to the popup; the popup hears of it through the `action`
    // set in PopupLuckyBox::OnEnable.
    b->onClick.AddListener([ref] {
      if (ref) ref->Btn_OpenBox();
    });
    box->boxObj = ui::AddImage(b->transform(), "boxObj", UiLayout::Centre({0, 0}, {116, 116}), "Chest", Color::White())
                      ->gameObject();
    // Box::OnEnable hides this and shows the chest; opening the box swaps the two.
    Image* g = ui::AddImage(b->transform(), "goldObj", UiLayout::Fill(), "RoundedRect", kDark);
    // The prize with its coin.
    ui::AddImage(g->transform(), "img_Coin", UiLayout::At({0, 0.5f}, {12, 0}, {64, 64}), "Coin")->raycastTarget = false;
    box->goldAmountTMP =
        ui::AddText(g->transform(), "txt_Gold", UiLayout::At({1, 0.5f}, {-8, 0}, {140, 80}), "0", 44, kGold);
    box->goldObj = g->gameObject();
    p->boxes[std::size_t(i)] = box;
  }
  // This is a copy, so the shuffle at each Show reorders the popup's own list and leaves the
  // shared table as it was loaded.
  p->rewardPercent = LuckyBoxTable();
  p->obj_BtnGetMoreEnable = ui::AddButton(t, "Btn_GetMore", UiLayout::At({0.5f, 0}, {-200, 20}, {380, 120}),
                                          {"RoundedRect", kGreen, "", 50}, Call(p, &PopupLuckyBox::Btn_GetMore))
                                ->gameObject();
  {
    // An advertisement gives three more keys: the mark, then what it gives.
    Transform* b = p->obj_BtnGetMoreEnable->transform();
    Image* disc = ui::AddImage(b, "img_AdDisc", UiLayout::At({0, 0.5f}, {16, 0}, {88, 88}), "Circle", Color::White());
    disc->raycastTarget = false;
    ui::AddImage(disc->transform(), "img_Ad", UiLayout::Centre({0, 0}, {66, 66}), "Play")->raycastTarget = false;
    ui::AddText(b, "txt_GetMore", UiLayout::At({1, 0.5f}, {-16, 0}, {250, 100}), "+3 KEYS", 50)->raycastTarget = false;
  }
  // Has exactly the place and size of the enabled button, so the swap in Btn_GetMore looks like
  // one button turning grey. It is a plain image with no callback.
  p->obj_BtnGetMoreDisable =
      ui::AddImage(t, "obj_BtnGetMoreDisable", UiLayout::At({0.5f, 0}, {-200, 20}, {380, 120}), "RoundedRect", kGrey)
          ->gameObject();
  // Covers 10 to 390 to the right of the middle, while the button for more keys covers -390 to
  // -10, so 20 units stay free between them.
  p->obj_BtnContinue = ui::AddButton(t, "Btn_Continue", UiLayout::At({0.5f, 0}, {200, 20}, {380, 120}),
                                     {"RoundedRect", kBlue, "Continue", 50}, Call(p, &PopupLuckyBox::Btn_Continue))
                           ->gameObject();
  return sh.root->gameObject();
}

}  // namespace cf
