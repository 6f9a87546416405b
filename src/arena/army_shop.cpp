/*
 * Decides how a press on a buy button is paid for and keeps the button faces in step with that
 * decision. A refresh reads the save record, caches both prices and picks one face per soldier
 * type; a press reads the record again, charges the cached price, has the arena spawn the soldier
 * and refreshes once more. The cached prices start at zero, so a refresh must come before the
 * first press. The builders at the end create the buttons, faces and tips and point the shop's
 * fields at them.
 */
#include "arena/army_shop.h"

#include <string>

#include "arena/arena.h"
#include "arena/scene_flags.h"
#include "core/constant.h"
#include "core/data_manager.h"
#include "core/saturating.h"
#include "core/scene_controller.h"
#include "platform/log.h"
#include "platform/ui_builder.h"
#include "platform/world.h"
#include "presentation/currency_counter.h"
#include "presentation/sound_manager.h"
#include "presentation/util.h"
#include "services/max_manager.h"

namespace cf {
namespace {

// ----- layout of the arena panel -------------------------------------------------
constexpr UiLayout kPanel = UiLayout::Bottom(420, 190);
constexpr UiLayout kMeleeButton = UiLayout::At({0.5f, 0.5f}, {-270, 0}, {430, 250});
constexpr UiLayout kRangerButton = UiLayout::At({0.5f, 0.5f}, {270, 0}, {430, 250});
constexpr UiLayout kFace = UiLayout::Fill();
constexpr UiLayout kFaceTitle = UiLayout::Top(70, 16);
constexpr UiLayout kFaceValue = UiLayout::Bottom(90, 16);
constexpr UiLayout kFaceAdIcon = UiLayout::At({0, 0}, {24, 20}, {70, 70});
constexpr UiLayout kTutorial = UiLayout::Centre({0, 380}, {900, 140});
constexpr Color kMeleeColour{0.22f, 0.52f, 0.95f, 1};
constexpr Color kRangerColour{0.18f, 0.72f, 0.55f, 1};
constexpr Color kTutorialBack{0, 0, 0, 0.6f};

// Null without a data manager or a record, so a non-null result also proves that the data manager
// exists; callers rely on this when they use it unchecked.
GameSave* Record() {
  DataManager* dm = DataManager::instanceOrNull();
  return dm ? dm->gameSave.get() : nullptr;
}

void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}
bool Shown(const Ref<GameObject>& go) {
  GameObject* g = go.get();
  return g && g->activeInHierarchy();
}
void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* x = t.get()) x->text = s;
}

}  // namespace

void ArmyShop::BlockInput(float seconds) {
  if (SceneController* sc = SceneController::instanceOrNull()) sc->BlockInput(seconds);
}

void ArmyShop::UpdatePriceBuyArmyObject() {
  GameSave* s = Record();
  if (!s) return;
  DataManager* dm = DataManager::instanceOrNull();
  goldMelee = dm->GetSoldierPrice(SoldierType::Melee);
  goldRanger = dm->GetSoldierPrice(SoldierType::Range);
  const bool battle = Shown(obj_Battle);
  // Holds references to the shop's own fields, so one loop serves both types and a face can be
  // recognised by its address.
  struct Side {
    int freeCount, price;
    Ref<GameObject>&freeFace, &goldFace, &adsFace;
    Ref<Text>&freeText, &priceText;
  };
  Side sides[] = {
      {s->countFreeMelee, goldMelee, obj_FreeMelee, obj_UseGoldMelee, obj_WatchAds_Melee, txt_countFreeMelee,
       txt_goldMelee},
      {s->countFreeRanger, goldRanger, obj_FreeRanger, obj_UsegoldRanger, obj_WatchAds_Ranger, txt_countFreeRanger,
       txt_GoldRanger},
  };
  for (Side& d : sides) {
    // Compares addresses, not objects: `face` must be one of the three fields held by `d`, since a
    // copy would match none and switch all three off.
    auto only = [&](Ref<GameObject>& face) {
      SetActive(d.freeFace, &face == &d.freeFace);
      SetActive(d.goldFace, &face == &d.goldFace);
      SetActive(d.adsFace, &face == &d.adsFace);
    };
    // Tested in the same order as in Buy, so the face tells what a press will do: with no free
    // soldier, 250 gold and a price of 405, the advertisement face shows. Faces change only while
    // the panel is visible, but the free count is written even when it is hidden.
    if (d.freeCount > 0) {
      if (battle) only(d.freeFace);
      SetText(d.freeText, std::to_string(d.freeCount));
    } else if (s->gold < d.price) {
      if (battle) only(d.adsFace);
    } else if (battle) {
      only(d.goldFace);
      SetText(d.priceText, Util::LargeNumberConvert(d.price, TextColor::white));
    }
  }
}

void ArmyShop::Btn_BuyMelee() { Buy(SoldierType::Melee); }
void ArmyShop::Btn_BuyRanger() { Buy(SoldierType::Range); }

void ArmyShop::Buy(SoldierType type) {
  SoundManager::PlayEffect(SoundEffect::ClickButton);
  GameSave* s = Record();
  Arena* arena = Arena::instanceOrNull();
  if (!s || !arena) {
    Log::Error(std::string("ArmyShop: ") + (s ? "no arena in this scene" : "no save record") + "; nothing bought");
    return;
  }
  const bool melee = type == SoldierType::Melee;
  // Hiding the buy button in this block keeps a second press from restarting the tutorial.
  if (melee && s->allLevelWin == 1) {
    // The first level's tutorial: the board, blocked since the crowd arrived, now answers.
    SetActive(obj_BuyTutorial, false);
    SetActive(obj_MergeTutorial, true);
    SetActive(obj_BuyMeleeButton, false);
    SetActive(obj_FightButton, false);
    SceneFlags::SetBlockControl(false);
    Vec3 from = arena->s1Transform ? arena->s1Transform->position() : Vec3{};
    Vec3 to = arena->s2Transform ? arena->s2Transform->position() : Vec3{};
    Publish(MergeTutorialStarted{from, to});
  }
  // Nothing has been charged yet, so leaving here costs the player neither a free soldier nor
  // gold.
  if (arena->CheckFullMatrix()) return;
  int& freeCount = melee ? s->countFreeMelee : s->countFreeRanger;
  const int price = melee ? goldMelee : goldRanger;
  // Looks the arena up again and captures only a flag by value, because an ad can finish after Buy
  // has returned. The arena's spawn methods test for a full board themselves, which covers one
  // filled in the meantime.
  auto spawn = [melee] {
    if (Arena* a = Arena::instanceOrNull()) melee ? a->SpawnMelee() : a->SpawnRanger();
  };
  if (freeCount > 0) {
    --freeCount;
    spawn();
  } else if (s->gold < price) {
    BlockInput(kBlockSeconds);
    if (MaxManager* mm = MaxManager::ins())
      mm->ShowRewardedAd(melee ? "Btn_BuyMelee" : "Btn_BuyRange", melee ? "BuyMelee" : "BuyRange", spawn);
  } else {
    DataManager::instanceOrNull()->ChangeCurrency(Currency::Gold, -price, melee ? "BuyMelee" : "BuyRanger", true,
                                                  false);
    if (SceneController* sc = SceneController::instanceOrNull())
      if (Gold* g = sc->gold.get()) g->StartDecreaseGold();
    // Counted before the closing refresh, so that the refresh already shows the next price: 405
    // after the first purchase at 100.
    SatAdd(melee ? s->countBuyMeleeGold : s->countBuyRangerGold, 1);
    spawn();
    // `price` is still the one just paid: 150 gold less 100 leaves 50, which is below 100, so
    // input is held briefly.
    if (s->gold < price) BlockInput(kBlockSeconds);
    Publish(ArmyBoughtWithGold{type, price});
  }
  UpdatePriceBuyArmyObject();
}

// ----- the arena panel ---------------------------------------------------------------

namespace {

// With a null `value` no value text is made and `initial` is ignored; the free faces use this and
// get their count text from the caller. Raycasts are off so that taps reach the button beneath.
GameObject* Face(Transform* button, const char* name, const char* title, Ref<Text>* value, const char* initial) {
  RectTransform* face = ui::AddNode(button, name, kFace);
  Text* t = ui::AddText(face->transform(), "txt_Title", kFaceTitle, title, 44);
  t->raycastTarget = false;
  if (value) {
    Text* v = ui::AddText(face->transform(), "txt_Value", kFaceValue, initial, 56);
    v->raycastTarget = false;
    *value = v;
  }
  return face->gameObject();
}

// The advertisement mark on a face whose purchase plays one.
void AdMark(Transform* face) { ui::AddImage(face, "img_Ad", kFaceAdIcon, "Play")->raycastTarget = false; }
// The coin by a price, so the number reads as gold to pay.
void CoinMark(Transform* face) { ui::AddImage(face, "img_Coin", kFaceAdIcon, "Coin")->raycastTarget = false; }

}  // namespace

void BuildArmyShopFaces(Transform* melee, Transform* ranger, ArmyShop& shop) {
  shop.obj_BuyMeleeButton = melee->gameObject();
  // Takes the value text of both ad faces, which is never updated later. Passing null instead
  // would leave out the "FREE" line.
  Ref<Text> unused;
  shop.obj_FreeMelee = Face(melee, "obj_FreeMelee", "MELEE FREE", nullptr, "");
  shop.txt_countFreeMelee = ui::AddText(shop.obj_FreeMelee->transform(), "txt_countFreeMelee", kFaceValue, "0", 56);
  shop.obj_UseGoldMelee = Face(melee, "obj_UseGoldMelee", "MELEE", &shop.txt_goldMelee, "100");
  CoinMark(shop.obj_UseGoldMelee->transform());
  shop.obj_WatchAds_Melee = Face(melee, "obj_WatchAds_Melee", "MELEE", &unused, "  FREE");
  AdMark(shop.obj_WatchAds_Melee->transform());
  shop.obj_FreeRanger = Face(ranger, "obj_FreeRanger", "RANGED FREE", nullptr, "");
  shop.txt_countFreeRanger = ui::AddText(shop.obj_FreeRanger->transform(), "txt_countFreeRanger", kFaceValue, "0", 56);
  shop.obj_UsegoldRanger = Face(ranger, "obj_UsegoldRanger", "RANGED", &shop.txt_GoldRanger, "100");
  CoinMark(shop.obj_UsegoldRanger->transform());
  shop.obj_WatchAds_Ranger = Face(ranger, "obj_WatchAds_Ranger", "RANGED", &unused, "  FREE");
  AdMark(shop.obj_WatchAds_Ranger->transform());
  for (Ref<Text>* t : {&shop.txt_countFreeMelee, &shop.txt_countFreeRanger})
    if (Text* x = t->get()) x->raycastTarget = false;
  shop.txt_goldMelee->gameObject()->name = "txt_goldMelee";
  shop.txt_GoldRanger->gameObject()->name = "txt_GoldRanger";
}

GameObject* BuildArmyShopPanel(Transform* parent, ArmyShop& shop) {
  RectTransform* panel = ui::AddNode(parent, "obj_Battle", kPanel);
  shop.obj_Battle = panel->gameObject();
  // The click handlers hold a Ref and test it, so a press after the shop is destroyed does
  // nothing.
  Ref<ArmyShop> ref(&shop);
  Button* melee = ui::AddButton(
      panel->transform(), "obj_BuyMeleeButton", kMeleeButton, {"RoundedRect", kMeleeColour, ""},
      [ref] {
        if (ArmyShop* s = ref.get()) s->Btn_BuyMelee();
      },
      "Btn_BuyMelee");
  Button* ranger = ui::AddButton(
      panel->transform(), "obj_BuyRangerButton", kRangerButton, {"RoundedRect", kRangerColour, ""},
      [ref] {
        if (ArmyShop* s = ref.get()) s->Btn_BuyRanger();
      },
      "Btn_BuyRanger");
  BuildArmyShopFaces(melee->transform(), ranger->transform(), shop);

  // Both tips hang under `parent`, not under the panel, so hiding the panel does not hide them.
  // With raycasts off they do not catch the drag they ask for.
  Image* buyTip = ui::AddImage(parent, "obj_BuyTutorial", kTutorial, "RoundedRect", kTutorialBack);
  buyTip->raycastTarget = false;
  ui::AddText(buyTip->transform(), "txt_Tip", UiLayout::Fill(10), "Tap to buy a soldier", 48)->raycastTarget = false;
  Image* mergeTip = ui::AddImage(parent, "obj_MergeTutorial", kTutorial, "RoundedRect", kTutorialBack);
  mergeTip->raycastTarget = false;
  ui::AddText(mergeTip->transform(), "txt_Tip", UiLayout::Fill(10), "Drag a soldier onto its twin to merge", 48)
      ->raycastTarget = false;
  shop.obj_BuyTutorial = buyTip->gameObject();
  shop.obj_MergeTutorial = mergeTip->gameObject();
  buyTip->gameObject()->SetActive(false);
  mergeTip->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace cf
