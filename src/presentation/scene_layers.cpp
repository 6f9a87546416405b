// The layers every scene's screens sit on: the scene controller with its
// form, popup, blocker and fade canvases, the ad manager's notices, and the
// gold and brick counters with their reward spawners. Layout numbers at the
// top; any scene builder (the main scene, a mode of its own) starts here.
#include "presentation/scene_layers.h"

#include "core/player_notice_view.h"
#include "core/scene_controller.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/currency_counter.h"
#include "presentation/fly_reward.h"
#include "presentation/palette.h"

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
    Templates::Register(name, [sp, n = std::string(name)](Transform* parent) {
      Image* img = ui::AddImage(parent, n, UiLayout::Centre({0, 0}, {90, 90}), sp);
      img->raycastTarget = false;
      img->gameObject()->AddComponent<FlyReward>();
      return img->gameObject();
    });
  }
}

SceneController* BuildSceneController(bool withCounters) {
  GameObject* root = GameObject::Create("SceneController");
  SceneController* sc = root->AddComponent<SceneController>();
  GameObject* ui = ui::AddCanvas("Canvas", 0);
  sc->canvasGroup = ui::AddGroup(ui);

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
    sc->goldImg = gold->gameObject()->transform()->Find("img_Back")->gameObject();
    Brick* brick = Counter<Brick>(form->transform(), "Brick", kBrickCounter, "Brick", &icon, &text);
    sc->brick = brick;
    sc->popups.brickCounter = brick->canvas;
    sc->bricksTransform = icon->transform();
    sc->txt_UIBrick = text;
    // Shown by the HUD from the second level on, when bricks can be spent.
    brick->gameObject()->SetActive(false);
    GameObject* fly = ui::AddCanvas("canvasFly", SceneController::kCounterOver + 1, ui->transform(), true);
    sc->rewardSpawner = Spawner(fly->transform(), "rewardSpawner", "FlyRewardGold");
    sc->brickSpawner = Spawner(fly->transform(), "brickSpawner", "FlyRewardBrick");
  }
  return sc;
}

}  // namespace cf
