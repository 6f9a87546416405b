// The look of the collection: a walled statue garden (collection_plaza.h),
// statues on carved plinths a few steps apart, each plinth carrying its
// progress bar on a plaque at the front and a padlock while nothing is
// built. Blocks are plain boxes with a hair of a gap between them, so a
// statue reads as built from bricks; the renderer draws every box of the
// frame in one instanced call, so a statue of several hundred blocks costs
// no more draws than one.
//
// Framing: the camera stands back far enough that the band from the plinth
// to a little above the statue's head fits between the title at the top and
// the Build button at the bottom, and falling blocks start no higher than
// that band (Statue::dropCeilingY), so a build never passes behind the
// screen's text or buttons. Layout numbers at the top.
#include "collection/collection_scene.h"

#include <algorithm>
#include <string>

#include "collection/collection.h"
#include "collection/collection_plaza.h"
#include "collection/form_collection.h"
#include "collection/statue.h"
#include "collection/statue_table.h"
#include "core/content_report.h"
#include "core/game_context.h"
#include "core/game_save.h"
#include "core/scene_controller.h"
#include "platform/camera.h"
#include "platform/effects.h"
#include "platform/log.h"
#include "platform/render_scene.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "presentation/currency_counter.h"
#include "presentation/fly_reward.h"
#include "presentation/level_world.h"
#include "presentation/palette.h"
#include "presentation/place_kit.h"
#include "presentation/pool_collection.h"
#include "presentation/scene_layers.h"
#include "presentation/sound_manager.h"

namespace cf {
namespace {

using namespace palette;

// The row and the plinths.
constexpr float kSpacing = 6.0f;
constexpr float kPlinthHeight = plaza::kPlinthTop;
// Must stay above half the spacing: midway between two statues both are 3 units off, and a smaller
// reach would blank the row there.
constexpr float kViewReach = kSpacing - 1.0f;  // a neighbour this far off is out of the frame
constexpr float kBlockFill = 0.92f;            // of the block's cell: the gap shows the bricks
constexpr float kDropRoom = 1.5f;              // how far above the statue's head blocks may start
constexpr Color kLockBody{0.95f, 0.76f, 0.22f, 1};
constexpr Color kLockShackle{0.70f, 0.72f, 0.78f, 1};
constexpr Color kBarBack{0.12f, 0.14f, 0.22f, 1};
constexpr Color kBarFill{0.30f, 0.82f, 0.36f, 1};

// The progress bar in front of the plinth, and its labels.
constexpr Vec3 kBarPosition{0, 0.26f, plaza::kPlaqueZ};
constexpr Vec3 kBarSize{1.8f, 0.22f, 0.06f};
constexpr Vec3 kLockPosition{0, 1.3f, 0};

// The camera rig: the camera sits back from the row and looks slightly down
// (its height and field of view come from each statue's record).
constexpr float kCameraDistance = 11.0f;
// Over a distance of 11 the view drops by 11 * tan(5 degrees), about 0.96: from a height of 2.9 it
// meets the row near y = 1.94.
constexpr float kCameraPitch = 5.0f;
constexpr float kRigSpeed = 12.0f;
constexpr Vec3 kLightEuler{48, -35, 0};
constexpr Vec3 kConfettiPosition{0, 2.6f, -1.6f};

// The screen.
constexpr UiLayout kBack = UiLayout::At({0, 1}, {30, -170}, {200, 120});
// The title sits high and narrow: clear of Back and of the statue's band below.
constexpr UiLayout kName = UiLayout::At({0.5f, 1}, {0, -205}, {600, 110});
constexpr UiLayout kProgress = UiLayout::At({0.5f, 1}, {0, -310}, {600, 80});
constexpr UiLayout kLeft = UiLayout::At({0, 0.5f}, {30, 0}, {150, 190});
constexpr UiLayout kRight = UiLayout::At({1, 0.5f}, {-30, 0}, {150, 190});
constexpr UiLayout kBuild = UiLayout::At({0.5f, 0}, {0, 180}, {600, 170});
// Same anchor and offset as kBuild, so the two buttons cover each other if both are switched on.
constexpr UiLayout kGetMore = UiLayout::At({0.5f, 0}, {0, 180}, {640, 170});
// This layout and the two below also place the contents of the popup's Claim x3 button, so a
// change here moves both.
constexpr UiLayout kAdIcon = UiLayout::At({0, 0.5f}, {24, 0}, {100, 100});
constexpr UiLayout kGetMoreCaption = UiLayout::At({0, 0.5f}, {130, 26}, {330, 70});
constexpr UiLayout kGetMoreAmount = UiLayout::At({0, 0.5f}, {130, -36}, {200, 70});
constexpr UiLayout kGetMoreBrick = UiLayout::At({1, 0.5f}, {-30, 0}, {110, 110});

// The reward popup.
constexpr Color kPanel{0.10f, 0.14f, 0.28f, 0.95f};
constexpr Color kShade{0, 0, 0, 0.6f};
constexpr UiLayout kPanelLayout = UiLayout::At({0.5f, 1}, {0, -160}, {920, 900});
constexpr UiLayout kTitle = UiLayout::At({0.5f, 1}, {0, -50}, {860, 140});
constexpr UiLayout kSubtitle = UiLayout::At({0.5f, 1}, {0, -190}, {860, 80});
constexpr UiLayout kGoldLine = UiLayout::At({0.5f, 1}, {0, -300}, {560, 140});
constexpr UiLayout kGoldIcon = UiLayout::At({0, 0.5f}, {20, 0}, {100, 100});
constexpr UiLayout kGoldText = UiLayout::At({0, 0.5f}, {140, 0}, {400, 110});
constexpr UiLayout kClaimX3 = UiLayout::At({0.5f, 0}, {0, 200}, {640, 180});
constexpr UiLayout kNoThanks = UiLayout::At({0.5f, 0}, {0, 50}, {420, 110});
constexpr UiLayout kPopupSpawner = UiLayout::Centre({0, 80}, {10, 10});

// Wraps a button handler as a member call through a Ref, so that a press after the component is
// gone does nothing instead of reaching a dead object.
template <class C>
std::function<void()> Call(C* c, void (C::*fn)()) {
  Ref<C> r(c);
  return [r, fn] {
    if (C* x = r.get()) (x->*fn)();
  };
}

// Shadows are off unless asked for; among the callers here the statue's blocks are the ones that
// cast.
MeshRenderer* Prim(const char* name, PrimitiveMesh mesh, Transform* parent, Vec3 pos, Vec3 scale, Color c,
                   bool shadow = false) {
  MeshRenderer* m = CreatePrimitive(name, mesh, parent, pos, scale, c);
  m->castShadows = shadow;
  return m;
}

GameObject* BuildLock(Transform* parent) {
  GameObject* lock = GameObject::Create("obj_lock", parent);
  lock->transform()->SetLocalPosition(kLockPosition);
  Transform* t = lock->transform();
  Prim("body", PrimitiveMesh::Box, t, {0, 0, 0}, {0.7f, 0.55f, 0.3f}, kLockBody);
  // Toward the camera is -z: the body's front is at -0.15 and the keyhole reaches -0.18, so it
  // stands 0.03 proud.
  Prim("keyhole", PrimitiveMesh::Box, t, {0, -0.02f, -0.16f}, {0.1f, 0.22f, 0.04f}, kBarBack);
  // The legs run from 0.26 to 0.58. The body's top is at 0.275, so they sink 0.015 into it and no
  // gap shows.
  Prim("shackleL", PrimitiveMesh::Box, t, {-0.24f, 0.42f, 0}, {0.1f, 0.32f, 0.1f}, kLockShackle);
  Prim("shackleR", PrimitiveMesh::Box, t, {0.24f, 0.42f, 0}, {0.1f, 0.32f, 0.1f}, kLockShackle);
  Prim("shackleTop", PrimitiveMesh::Box, t, {0, 0.6f, 0}, {0.58f, 0.1f, 0.1f}, kLockShackle);
  return lock;
}

StatueProgressBar* BuildProgressBar(Transform* parent) {
  GameObject* root = GameObject::Create("progressBar", parent);
  root->transform()->SetLocalPosition(kBarPosition);
  Prim("back", PrimitiveMesh::Box, root->transform(), {0, 0, 0}, kBarSize, kBarBack);
  // The fill grows from the bar's left end: its pivot sits there.
  GameObject* pivot = GameObject::Create("main_", root->transform());
  // -0.9 + 0.04 puts the pivot at x = -0.86, a border of 0.04 inside the back. The -0.02 in z
  // brings the fill's front ahead of the back's, since both are equally thick and would otherwise
  // share a plane.
  pivot->transform()->SetLocalPosition({-kBarSize.x * 0.5f + 0.04f, 0, -0.02f});
  // The box is 1.72 long and centred 0.86 from the pivot, so it starts exactly there. An x scale
  // of 0.25 on the pivot would leave 0.43 showing at the left.
  Prim("fill", PrimitiveMesh::Box, pivot->transform(), {(kBarSize.x - 0.08f) * 0.5f, 0, 0},
       {kBarSize.x - 0.08f, kBarSize.y - 0.08f, kBarSize.z}, kBarFill);
  auto* bar = root->AddComponent<StatueProgressBar>();
  bar->main_ = pivot->transform();
  auto label = [&](const char* name, Vec3 offset) {
    GameObject* go = GameObject::Create(name, root->transform());
    auto* l = go->AddComponent<WorldLabel>();
    l->height = 0.16f;
    l->offset = offset;
    return l;
  };
  // The fill's front is at z = -0.05, so -0.1 keeps both labels before it; they sit 0.18 left and
  // right of the centre.
  bar->txtProgress = label("txtProgress", {-0.18f, 0.0f, -0.1f});
  bar->txtMaxProgress = label("txtMaxProgress", {0.18f, 0.0f, -0.1f});
  return bar;
}

}  // namespace

// For callers with no theme at hand: the plinth takes the colours of level 1.
Statue* BuildStatue(const StatueDef& def, float x, Transform* parent) {
  return BuildStatue(def, x, ThemeForLevel(1), parent);
}

Statue* BuildStatue(const StatueDef& def, float x, const WorldTheme& theme, Transform* parent) {
  GameObject* root = GameObject::Create("Statue_" + std::to_string(def.idStatue), parent);
  root->transform()->SetPosition({x, 0, 0});
  Transform* rt = root->transform();
  GameObject* plinth = GameObject::Create("plinth", rt);
  // The plinth is given the statue's place in the row, x, not an offset from its parent.
  AddCarvedPlinth(*plinth->AddComponent<StaticMeshBatch>(), {x, 0, 0}, theme);

  Statue* s = root->AddComponent<Statue>();
  s->idStatue = def.idStatue;
  s->statueName = def.name;
  s->maxProgress = def.maxProgress;
  s->zoomCam = def.zoomCam;
  s->camY = def.camY;
  s->blockStartY = def.blockStartY;

  GameObject* model = GameObject::Create("obj_Statue", rt);
  model->transform()->SetLocalPosition({0, kPlinthHeight, 0});
  // Half a turn about y flips the table's x and z, so the side at +z faces the camera, which
  // stands at -z.
  model->transform()->SetLocalEulerAngles({0, 180, 0});
  s->obj_Statue = model->transform();
  // A block size of 0.2 gives an edge of 0.184 and a gap of 0.016 between neighbours. Positions
  // are not scaled, so the grid keeps its pitch.
  const float edge = def.blockSize * kBlockFill;
  // Highest block face so far, measured from the model's foot. It starts at 0, so a statue without
  // blocks still gets a ceiling of 0.5 + 0 + 1.5 = 2.
  float top = 0;
  for (const StatueBodyPart& part : def.bodyParts) {
    GameObject* node = GameObject::Create(part.name, model->transform());
    s->bodyParts.push_back(node->transform());
    for (const StatueBlock& b : part.blocks) {
      // Blocks cast into the sun's shadow map: the statue shades its plinth and the paving.
      MeshRenderer* m =
          Prim("block", PrimitiveMesh::Box, node->transform(), b.position, {edge, edge, edge}, b.color, true);
      // Blocks start hidden; Collection::Awake later has each statue refresh its state.
      m->gameObject()->SetActive(false);
      top = std::max(top, b.position.y + edge * 0.5f);
    }
  }
  // With the top block centred at 2.4 and an edge of 0.184, top is 2.492 and the ceiling 4.492.
  // The plinth's height is added because block positions start from the model's foot, not the
  // ground.
  s->dropCeilingY = kPlinthHeight + top + kDropRoom;
  s->GetAllParts();
  // Lock and bar hang on the root, not on the model, so they stay on when Collection::LateUpdate
  // switches a distant model off.
  s->obj_lock = BuildLock(rt);
  s->progressBar = BuildProgressBar(rt);
  s->progressBar->statue = s;
  return s;
}

// The object's name matches the template_ that BuildCollectionScene gives the pool; change them
// together.
GameObject* BuildLandingPuff(Transform* parent) {
  GameObject* go = GameObject::Create("StatueLandFx", parent);
  auto* fx = go->AddComponent<FxPlay>();
  auto* e = go->AddComponent<ParticleEmitter>();
  e->playOnAwake = false;
  e->duration = 0.1f;
  e->startLifetime = 0.35f;
  e->startSpeed = 1.2f;
  e->startSize = 0.06f;
  e->startColor = {0.95f, 0.92f, 0.85f, 0.85f};
  e->rateOverTime = 0;
  e->bursts = {{0, 5}};
  fx->ps.push_back(e);
  fx->isReturnPool = true;
  // Longer than the 0.35 s a particle lives, so the puff has faded before it goes back to the
  // pool.
  fx->timeReturn = 0.5f;
  return go;
}

namespace {

GameObject* BuildConfetti() {
  GameObject* go = GameObject::Create("confetti");
  // OnBuildEnd overwrites x with the finished statue's; y and z stay as set here.
  go->transform()->SetPosition(kConfettiPosition);
  const Color colours[] = {kRed, kGold, kBlue, kGreen, {0.9f, 0.4f, 0.85f, 1}};
  for (std::size_t i = 0; i < std::size(colours); ++i) {
    // An emitter is given one start colour, so each colour gets its own. The first sits on the
    // root, where OnBuildEnd looks for an emitter with GetComponent.
    GameObject* part = i == 0 ? go : GameObject::Create("confetti_" + std::to_string(i), go->transform());
    auto* e = part->AddComponent<ParticleEmitter>();
    e->playOnAwake = false;
    e->duration = 0.3f;
    e->startLifetime = 2.2f;
    e->startSpeed = 4.5f;
    e->startSize = 0.1f;
    e->gravityModifier = 0.35f;
    e->startColor = colours[i];
    e->rateOverTime = 0;
    e->bursts = {{0, 24}};
    // Seeds 17 to 21: with a shared one the five bursts could fly the same paths and hide one
    // another.
    e->randomSeed = uint32_t(17 + i);
  }
  return go;
}

CameraCollection* BuildCameraRig() {
  GameObject* rig = GameObject::Create("CameraCollection");
  auto* cc = rig->AddComponent<CameraCollection>();
  cc->spdMove = kRigSpeed;
  // Travel slides the rig in x and lifts this child in y. As these are separate transforms, the
  // two tweens do not overwrite each other.
  GameObject* cam = GameObject::Create("Main Camera", rig->transform());
  cam->tag = "MainCamera";
  // The height of 2.9 holds until the first accepted travel brings in a statue's camY.
  cam->transform()->SetLocalPosition({0, 2.9f, -kCameraDistance});
  cam->transform()->SetLocalEulerAngles({kCameraPitch, 0, 0});
  cc->cam = cam->AddComponent<Camera>();
  return cc;
}

FormCollection* BuildFormCollection(SceneController& sc) {
  Transform* layer = sc.canvasForm->transform();
  RectTransform* root = ui::AddNode(layer, "FormCollection", UiLayout::Fill());
  auto* f = root->gameObject()->AddComponent<FormCollection>();
  Transform* t = root->transform();
  ui::AddButton(t, "Btn_Back", kBack, {"RoundedRect", kGrey, "Back", 50}, Call(f, &FormCollection::Btn_Back));
  f->txt_statueName = ui::AddText(t, "txt_statueName", kName, "", 84, kGold);
  f->txt_progress = ui::AddText(t, "txt_progress", kProgress, "", 50);
  f->obj_BtnLeft =
      ui::AddButton(t, "Btn_Left", kLeft, {"RoundedRect", kBlue, "<", 90}, Call(f, &FormCollection::Btn_Left))
          ->gameObject();
  f->obj_BtnRight =
      ui::AddButton(t, "Btn_Right", kRight, {"RoundedRect", kBlue, ">", 90}, Call(f, &FormCollection::Btn_Right))
          ->gameObject();
  f->obj_btnBuild =
      ui::AddButton(t, "Btn_Build", kBuild, {"RoundedRect", kGreen, "BUILD", 70}, Call(f, &FormCollection::Btn_Build))
          ->gameObject();
  Button* more = ui::AddButton(t, "Btn_GetMoreBricks", kGetMore, {"RoundedRect", kOrange, ""},
                               Call(f, &FormCollection::Btn_GetMoreBricks));
  // The icon and texts on the button take no presses, which could otherwise land on them instead
  // of the button.
  ui::AddImage(more->transform(), "img_Ad", kAdIcon, "Play")->raycastTarget = false;
  ui::AddText(more->transform(), "txt_Caption", kGetMoreCaption, "More bricks", 48, Color::White(),
              TextAlignment::MiddleLeft)
      ->raycastTarget = false;
  f->txt_btnGetMoreBricks = ui::AddText(more->transform(), "txt_btnGetMoreBricks", kGetMoreAmount, "+ 10", 56, kGold,
                                        TextAlignment::MiddleLeft);
  f->txt_btnGetMoreBricks->raycastTarget = false;
  ui::AddImage(more->transform(), "img_Brick", kGetMoreBrick, "Brick")->raycastTarget = false;
  f->obj_btnGetMoreBricks = more->gameObject();
  // These four depend on the current statue, and none is chosen yet, so they stay hidden until
  // Collection drives the form.
  f->obj_btnBuild->SetActive(false);
  f->obj_btnGetMoreBricks->SetActive(false);
  f->obj_BtnLeft->SetActive(false);
  f->obj_BtnRight->SetActive(false);
  return f;
}

}  // namespace

GameObject* BuildPopupRewardCollection(Transform* parent) {
  RectTransform* rt = ui::AddNode(parent, "PopupRewardCollection", UiLayout::Fill());
  // Made before the panel so that it lies beneath it, across the whole screen.
  ui::AddImage(rt->transform(), "img_Shade", UiLayout::Fill(), "", kShade);
  Image* panel = ui::AddImage(rt->transform(), "table", kPanelLayout, "RoundedRect", kPanel);
  auto* p = rt->gameObject()->AddComponent<PopupRewardCollection>();
  p->rectTransform = rt;
  p->tableTransform = panel->transform();
  p->tableRectTransform = panel->gameObject()->GetComponent<RectTransform>();
  Transform* t = panel->transform();
  ui::AddText(t, "txt_Title", kTitle, "STATUE COMPLETE!", 76, kGold);
  ui::AddText(t, "txt_Subtitle", kSubtitle, "Your reward", 50);
  Image* line = ui::AddImage(t, "img_GoldLine", kGoldLine, "RoundedRect", kDark);
  ui::AddImage(line->transform(), "img_Coin", kGoldIcon, "Coin")->raycastTarget = false;
  p->txt_GoldEarned =
      ui::AddText(line->transform(), "txt_GoldEarned", kGoldText, "0", 84, kGold, TextAlignment::MiddleLeft);
  // The button's own caption is empty: its words are separate texts beside the icon, so the amount
  // can change on its own.
  Button* x3 = ui::AddButton(t, "Btn_ClaimX3", kClaimX3, {"RoundedRect", kGreen, ""},
                             Call(p, &PopupRewardCollection::Btn_ClaimX3));
  ui::AddImage(x3->transform(), "img_Ad", kAdIcon, "Play")->raycastTarget = false;
  ui::AddText(x3->transform(), "txt_Caption", kGetMoreCaption, "Claim x3", 44, Color::White(),
              TextAlignment::MiddleLeft)
      ->raycastTarget = false;
  p->txt_Goldx3 = ui::AddText(x3->transform(), "txt_Goldx3", kGetMoreAmount, "0", 60, kGold, TextAlignment::MiddleLeft);
  p->txt_Goldx3->raycastTarget = false;
  ui::AddImage(x3->transform(), "img_Coin", UiLayout::At({1, 0.5f}, {-30, 0}, {100, 100}), "Coin")->raycastTarget =
      false;
  ui::AddButton(t, "Btn_NoThanks", kNoThanks, {"RoundedRect", kGrey, "No thanks", 44},
                Call(p, &PopupRewardCollection::Btn_NoThanks));
  RectTransform* sp = ui::AddNode(t, "rewardSpawner", kPopupSpawner);
  auto* spawner = sp->gameObject()->AddComponent<FlyRewardSpawner>();
  spawner->flyRewardTemplate = {"FlyRewardGold"};
  spawner->spawnTime = 0.06f;
  spawner->flyTime = 0.7f;
  p->rewardSpawner = spawner;
  // Handed back switched off, so whoever shows the popup has to switch it on.
  rt->gameObject()->SetActive(false);
  return rt->gameObject();
}

void BuildCollectionScene(const StatueTable& table) {
  // The scene's own sound: the buttons click, a finished statue cheers, the menu music plays.
  ContentReport soundReport{"content/sounds.json", {}};
  CreateSoundManager(LoadSoundTable(ContentPath("sounds.json"), soundReport));
  // The garden wears the colours of the land the player has reached.
  const GameSave* save = Game().save();
  const WorldTheme& theme = ThemeForLevel(save ? save->level : 1);
  ApplyPlaceTheme(theme, RenderRegistry::Of(World::Current()).settings, -0.02f, 28, 120);
  GameObject* light = GameObject::Create("Directional Light");
  light->transform()->SetEulerAngles(kLightEuler);
  ApplyThemeColours(theme, *light->AddComponent<Light>());

  if (table.statues.empty()) Log::Error("Collection: no statue to show (content/statues.json)");
  // The size is unsigned, so an empty table is tested first: 0 - 1 would wrap to a huge length.
  // Six statues give 6 * 5 = 30.
  const float rowLength = kSpacing * float(table.statues.empty() ? 0 : table.statues.size() - 1);
  BuildCollectionPlaza(nullptr, rowLength, kSpacing, theme);

  // Comes before the form, which hangs under this controller's canvasForm.
  SceneController* sc = BuildSceneController(true);
  if (sc->brick) sc->brick->gameObject()->SetActive(true);
  FormCollection* form = BuildFormCollection(*sc);
  sc->formCollection = form;

  GameObject* pool = GameObject::Create("PoolCollection");
  auto* pc = pool->AddComponent<PoolCollection>();
  pc->template_ = {"StatueLandFx"};
  pc->amountStart = 8;

  CameraCollection* cc = BuildCameraRig();
  GameObject* row = GameObject::Create("Statues");
  std::vector<Ref<Statue>> statues;
  // Statue i stands at x = 6i, so the third is at 12. Table order is also building order, since
  // Travel asks for the predecessor to be finished.
  for (std::size_t i = 0; i < table.statues.size(); ++i)
    statues.push_back(BuildStatue(table.statues[i], kSpacing * float(i), theme, row->transform()));

  GameObject* go = GameObject::Create("Collection");
  // Collection::Awake walks statues, so it has to run after the assignments below; before them it
  // would find an empty row.
  auto* c = go->AddComponent<Collection>();
  c->statues = std::move(statues);
  c->cameraCollection = cc;
  c->confetti = BuildConfetti();
  c->formCollection = form;
  c->viewReach = kViewReach;
}

}  // namespace cf
