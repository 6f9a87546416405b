/*
 * Registers a builder for each kind of object the battle spawns, then sets up the scene whose
 * pools ask for those builders by name. BuildNewChallengeScene goes from templates to pools,
 * boosters, field and wall, then the mode, the wave manager and the lanes, and ends with camera
 * and HUD. Numbers come from the challenge content and are copied into the components as they are
 * made. The order matters, since later steps take pointers to what earlier steps built.
 */
#include "challenge/challenge_scene.h"

#include "challenge/booster_manager.h"
#include "challenge/bullet.h"
#include "challenge/challenge_boosters.h"
#include "challenge/challenge_content.h"
#include "challenge/challenge_dressing.h"
#include "challenge/challenge_hud.h"
#include "challenge/challenge_models.h"
#include "challenge/challenge_pools.h"
#include "challenge/challenge_save.h"
#include "challenge/enemy.h"
#include "challenge/enemy_bullet.h"
#include "challenge/gift_box_manager.h"
#include "challenge/ingame_manager_challenge.h"
#include "challenge/mode_game_manager.h"
#include "challenge/snow_booster_manager.h"
#include "challenge/soldier_challenge.h"
#include "challenge/space_stone_manager.h"
#include "challenge/spot.h"
#include "challenge/wall.h"
#include "combat/soldier_data.h"
#include "core/content_report.h"
#include "core/scene_controller.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/effects.h"
#include "platform/physics.h"
#include "platform/render_scene.h"
#include "platform/scene.h"
#include "presentation/auto_enqueue_vfx.h"
#include "presentation/scene_layers.h"
#include "presentation/soldier_model.h"
#include "presentation/sound_manager.h"

namespace cf {

using namespace challenge_layout;

namespace {

// Pool sizes: enough for a busy wave without growing mid-battle.
constexpr int kEnemiesPerKind = 8;
constexpr int kBossesPerKind = 2;
// Used for the trieuHoi boss alone, whose pool holds five times as many copies as those of the
// other bosses.
constexpr int kSummonCopies = 10;
constexpr int kBulletsPerKind = 16;
constexpr int kHitFxPerKey = 8;
constexpr int kCoinFx = 8;

// Hit sparks 0..4, the summon's rising dust 5, the space stone's impact 6.
struct FxDef {
  Color color;
  int count;
  float speed, size, life;
};
// The index is also the key in the effect pool, and the loops that register and pool these effects
// run to 7, so a new entry means changing them too. Entry 5, for example, throws 24 particles of
// size 0.35 at speed 2 that live 0.9 seconds.
constexpr FxDef kHitFx[7] = {
    {{1.0f, 0.95f, 0.6f, 1}, 8, 3.0f, 0.14f, 0.35f}, {{1.0f, 0.6f, 0.2f, 1}, 10, 3.5f, 0.12f, 0.35f},
    {{1.0f, 1.0f, 1.0f, 1}, 6, 2.5f, 0.16f, 0.35f},  {{1.0f, 0.35f, 0.3f, 1}, 8, 3.0f, 0.14f, 0.35f},
    {{0.9f, 0.8f, 1.0f, 1}, 8, 3.0f, 0.12f, 0.35f},  {{0.55f, 0.45f, 0.35f, 1}, 24, 2.0f, 0.35f, 0.9f},
    {{1.0f, 0.55f, 0.15f, 1}, 40, 7.0f, 0.4f, 0.8f},
};

// Templates and pool entries both take their names from these functions. A name spelled by hand in
// one place would leave a pool asking for a template that does not exist.
std::string HitFxName(int k) { return "ChallengeHitFx_" + std::to_string(k); }
std::string EnemyName(EnemyType t) { return "ChallengeEnemy_" + std::string(EnemyTypeName(t)); }
std::string BossName(BossId b) { return "ChallengeBoss_" + std::string(BossIdName(b)); }
std::string BulletName(int id) { return "ChallengeBullet_" + std::to_string(id); }

// Puts a pooled coin burst back after it has played.
class ChallengeCoinFx : public Component {
 public:
  // Runs at each activation, so a burst taken from the pool again starts a new countdown.
  void OnEnable() override {
    Ref<ChallengeCoinFx> self(this);
    StartCoroutine(Back(self));
  }

 private:
  // Static and given a Ref, so nothing touches the component after the wait unless it still
  // exists. The wait of 1 second outlasts the 0.6 seconds the coin particles live; a shorter one
  // would cut the burst off.
  static Coroutine Back(Ref<ChallengeCoinFx> self) {
    co_await Wait(1.0f);
    if (self)
      if (VFXgold_ObjectPooling* p = VFXgold_ObjectPooling::ins()) p->EnQueueObj(0, self->transform());
  }
};

// With no steady rate and a single burst at time 0, all particles leave at once. It plays on
// awake, so callers that want to start it by hand must turn that off afterwards.
ParticleEmitter* Burst(GameObject* go, const FxDef& d) {
  auto* e = go->AddComponent<ParticleEmitter>();
  e->playOnAwake = true;
  e->duration = 0.3f;
  e->startLifetime = d.life;
  e->startSpeed = d.speed;
  e->startSize = d.size;
  e->startColor = d.color;
  e->rateOverTime = 0;
  e->bursts = {{0.0f, d.count}};
  return e;
}

// Builds one shooter of a given type and level. The level picks the name and the look, while id
// and damage come from the definition. The Soldier_challenge component is made first because the
// animation event component needs a pointer to it.
GameObject* BuildShooter(SoldierType type, int level, const ShooterDef& def, Transform* parent) {
  GameObject* root = GameObject::Create(ChallengeShooterTemplate(int(type), level), parent);
  auto* s = root->AddComponent<Soldier_challenge>();
  s->id = def.id;
  s->damage = def.damage;
  s->soldierType = type;
  auto* anim = root->AddComponent<Animator>();
  anim->SetController("ShooterChallenge");
  s->animator = anim;
  auto* ev = root->AddComponent<AttackEventAnim_soldier>();
  ev->soldier = s;
  BuildSoldierModel(root->transform(), DefaultSoldierLook(int(type), level, Team::Player));
  GameObject* left = GameObject::Create("leftPoint", root->transform());
  left->transform()->SetLocalPosition({-0.4f, 1.4f, 0.5f});
  GameObject* right = GameObject::Create("rightPoint", root->transform());
  right->transform()->SetLocalPosition({0.4f, 1.4f, 0.5f});
  s->leftPoint = left->transform();
  s->rightPoint = right->transform();
  // The power-up glow: a ring of light at the feet while the attack booster runs.
  GameObject* fx = GameObject::Create("fx_PowerUp", root->transform());
  auto* ring = CreatePrimitive("Glow", PrimitiveMesh::Cylinder, fx->transform(), {0, 0.05f, 0}, {1.6f, 0.03f, 1.6f},
                               {1.0f, 0.85f, 0.2f, 0.55f});
  ring->emission = 1;
  ring->castShadows = false;
  fx->SetActive(false);
  s->fx_PowerUp = fx;
  return root;
}

// The WorldBar is the view, raised by its offset, while the "healthBar" child is a bare transform
// kept for the enemy's use. The whole bar starts hidden.
void AddHealthBar(Enemy& e, float height, float width) {
  GameObject* bar = GameObject::Create("obj_healthBar", e.transform());
  bar->transform()->SetLocalPosition({0, 0, 0});
  auto* wb = bar->AddComponent<WorldBar>();
  wb->offset = {0, height, 0};
  wb->size = {width, 0.18f};
  wb->fillColor = {0.95f, 0.25f, 0.2f, 1};
  GameObject* fill = GameObject::Create("healthBar", bar->transform());
  e.healthBar = fill->transform();
  e.healthBarView = wb;
  e.obj_healthBar = bar;
  bar->SetActive(false);
}

// The part that normal enemies and bosses share. It leaves kind, id, health and damage to the
// caller. The hand pointer is passed on to the model builder and may be null.
Enemy* BuildEnemyBase(const std::string& name, const ChallengeLook& look, bool boss, Transform* parent,
                      Transform** hand) {
  GameObject* root = GameObject::Create(name, parent);
  root->tag = "Finish";  // what a space stone looks for
  auto* e = root->AddComponent<Enemy>();
  auto* anim = root->AddComponent<Animator>();
  anim->SetController("EnemyChallenge");
  e->animator = anim;
  auto* ev = root->AddComponent<Enemy_AttackEventAnim>();
  ev->enemy = e;
  BuildEnemyModel(root->transform(), look, boss, hand);
  // The root itself is not scaled, only the model under it, so the bar's height has to be
  // multiplied here: a look of scale 2 puts it at 4.8.
  const float h = 2.4f * look.scale;
  AddHealthBar(*e, h, boss ? 2.2f : 1.2f);
  return e;
}

// Base and current values start out equal, both taken from the content table.
GameObject* BuildNormalEnemy(const EnemyKindDef& d, Transform* parent) {
  Enemy* e = BuildEnemyBase(EnemyName(d.kind), d.look, false, parent, nullptr);
  e->id = int(d.kind);
  e->bossId = BossId::none;
  e->baseMaxHealth = e->maxHealth = d.health;
  e->baseDamage = e->damage = d.damage;
  // The chest carrier's mark: a small golden chest floating over the head.
  GameObject* mark = GameObject::Create("obj_vfxSpecial", e->transform());
  // Hangs from the unscaled root as well, so its height takes the scale by hand. At 2.9 against
  // the bar's 2.4 it floats clear above the health bar.
  auto* box = CreatePrimitive("Chest", PrimitiveMesh::Box, mark->transform(), {0, 2.9f * d.look.scale, 0},
                              {0.55f, 0.4f, 0.4f}, {1.0f, 0.8f, 0.2f, 1});
  box->emission = 0.6f;
  box->castShadows = false;
  mark->SetActive(false);
  e->obj_vfxSpecial = mark;
  return e->gameObject();
}

// A boss is told apart by bossId, and its id is -1 in place of a normal kind's number. Unlike a
// normal enemy, it gets no health or damage from its definition here.
GameObject* BuildBoss(const BossKindDef& d, Transform* parent) {
  Transform* hand = nullptr;
  // Only these two kinds ask the model for a hand; for the others the pointer stays null and the
  // rock below is skipped.
  const bool ranged = d.kind == BossId::banXa1 || d.kind == BossId::banXa2;
  Enemy* e = BuildEnemyBase(BossName(d.kind), d.look, true, parent, ranged ? &hand : nullptr);
  e->bossId = d.kind;
  e->id = -1;
  if (d.kind == BossId::hoiMau) {
    GameObject* fx = GameObject::Create("hoiMauFX", e->transform());
    fx->transform()->SetLocalPosition({0, 2, 0});
    ParticleEmitter* p = Burst(fx, {{0.4f, 1.0f, 0.5f, 1}, 30, 2.5f, 0.3f, 0.8f});
    // The heal effect must wait until it is played, so the default set by Burst is undone.
    p->playOnAwake = false;
    e->hoiMauFX = p;
  }
  // The rock is built once, kept inactive in the hand, and handed to the event component together
  // with its parent, so the thrower knows both the rock and the place it belongs.
  if (ranged && hand) {
    auto* ev = e->GetComponent<Enemy_AttackEventAnim>();
    GameObject* rock = GameObject::Create("caRot", hand);
    auto* b = rock->AddComponent<EnemyBullet>();
    GameObject* body = GameObject::Create("childBullet", rock->transform());
    auto* mr =
        CreatePrimitive("Rock", PrimitiveMesh::Sphere, body->transform(), {0, 0, 0}, {0.6f, 0.5f, 0.6f}, d.look.armour);
    mr->emission = 0.5f;
    mr->castShadows = false;
    b->childBullet = body->transform();
    rock->SetActive(false);
    ev->caRot = b;
    ev->caRotParent = hand;
  }
  return e->gameObject();
}

// The id is the shooter's level minus one, from 0 to 9. It is kept as poolKey so that the bullet
// can be put back in the queue it came from.
GameObject* BuildBullet(int id, Transform* parent) {
  GameObject* go = GameObject::Create(BulletName(id), parent);
  auto* b = go->AddComponent<Bullet>();
  b->poolKey = id;
  // A glowing bolt that warms from cyan to magenta with the shooter's level.
  const Color c = Color::Lerp({0.4f, 0.85f, 1.0f, 1}, {1.0f, 0.35f, 0.85f, 1}, float(id) / 9.0f);
  // Each step of id adds 5 percent to the size: id 9 gives a factor of 1.45, so the length scale
  // of 0.7 becomes about 1.02. The trail is a sibling of the bolt and does not take this scale.
  GameObject* bolt = GameObject::Create("Bolt", go->transform());
  bolt->transform()->SetLocalScale(Vec3{0.22f, 0.22f, 0.7f} * (1.0f + 0.05f * float(id)));
  auto* mr = bolt->AddComponent<MeshRenderer>();
  mr->mesh = PrimitiveMesh::Sphere;
  mr->color = c;
  mr->emission = 1.0f;
  mr->castShadows = false;
  GameObject* trailGo = GameObject::Create("Trail", go->transform());
  auto* trail = trailGo->AddComponent<TrailRenderer>();
  trail->time = 0.12f;
  trail->startWidth = 0.18f;
  trail->startColor = {c.r, c.g, c.b, 0.8f};
  // The same colour with alpha 0, so the tail fades out without changing its hue.
  trail->endColor = {c.r, c.g, c.b, 0};
  trail->minVertexDistance = 0.4f;
  b->particleSys = trail;
  return go;
}

}  // namespace

// Levels count from 1. Any type other than Range is named as Melee. The wave manager's template
// lists are filled from this function too, so the names match those registered.
std::string ChallengeShooterTemplate(int type, int level) {
  return std::string("ChallengeShooter_") + (type == int(SoldierType::Range) ? "Range" : "Melee") + "_Lv" +
         std::to_string(level);
}

// Must run before anything asks for a template by name. Registering builds nothing yet; the
// lambdas run later and so capture their data by value.
void RegisterChallengeTemplates() {
  const ChallengeContent& c = Challenge();
  // t picks the table and is also cast to SoldierType, so 0 has to be the melee value and 1 the
  // ranged one, or tables and names would disagree.
  for (int t = 0; t < 2; ++t) {
    const auto& defs = t == 0 ? c.meleeShooters : c.rangeShooters;
    for (std::size_t i = 0; i < defs.size(); ++i)
      Templates::Register(ChallengeShooterTemplate(t, int(i) + 1), [t, i, def = defs[i]](Transform* parent) {
        return BuildShooter(SoldierType(t), int(i) + 1, def, parent);
      });
  }
  for (const EnemyKindDef& d : c.enemies)
    Templates::Register(EnemyName(d.kind), [d](Transform* parent) { return BuildNormalEnemy(d, parent); });
  for (const BossKindDef& d : c.bosses)
    Templates::Register(BossName(d.kind), [d](Transform* parent) { return BuildBoss(d, parent); });
  // The same ten ids are given to the bullet pool in BuildNewChallengeScene; the two loops have to
  // cover the same range.
  for (int id = 0; id < 10; ++id)
    Templates::Register(BulletName(id), [id](Transform* parent) { return BuildBullet(id, parent); });
  for (int k = 0; k < 7; ++k)
    Templates::Register(HitFxName(k), [k](Transform* parent) {
      GameObject* go = GameObject::Create(HitFxName(k), parent);
      Burst(go, kHitFx[k]);
      auto* back = go->AddComponent<AutoEnqueue_VFX>();
      // The id must equal the pool key, or the effect would go back to the wrong queue. The delay
      // of 1 second is just longer than the longest particle life in kHitFx, 0.9.
      back->id = k;
      back->timeEnQueue = 1.0f;
      return go;
    });
  Templates::Register("ChallengeCoinFx", [](Transform* parent) {
    GameObject* go = GameObject::Create("ChallengeCoinFx", parent);
    Burst(go, {{1.0f, 0.85f, 0.2f, 1}, 14, 4.0f, 0.2f, 0.6f});
    go->AddComponent<ChallengeCoinFx>();
    return go;
  });
  RegisterChallengeBoosterTemplates();
}

namespace {

// Creates a root object with the pool component and gives it its entries straight away, so they
// are in place by the time the pool's Start builds the queues.
template <class P, class Key>
P* MakePool(const char* name, std::vector<TypedPoolEntry<Key>> entries) {
  GameObject* go = GameObject::Create(name);
  P* p = go->AddComponent<P>();
  p->pools = std::move(entries);
  return p;
}

// One camera is shared by the wave manager, the mode and the space stones, each of which gets its
// own pointer. The stones manager may be null and is then left out.
void BuildCameraAndLight(IngameManager_challenge& m, ModeGameManager& mode, SpaceStoneManager* stones) {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(kCameraPosition);
  cam->transform()->SetEulerAngles(kCameraEuler);
  Camera* c = cam->AddComponent<Camera>();
  c->fieldOfView = 58;
  m.mainCamera = c;
  m.cameraTran = cam->transform();
  mode.cameraTrans = cam->transform();
  GameObject* light = GameObject::Create("Directional Light");
  light->transform()->SetEulerAngles({55, -35, 0});
  light->AddComponent<Light>();
  if (SpaceStoneManager* s = stones) {
    s->mainLight = light->transform();
    s->cameraTrans = cam->transform();
  }
}

}  // namespace

// Builds the whole battle scene in the current World. The steps depend on each other, so moving
// one means checking which pointers it takes from those before it.
void BuildNewChallengeScene() {
  RegisterChallengeTemplates();
  const ChallengeContent& content = Challenge();
  Layers::SetName(kSpotLayer, "ChallengeSpot");
  Layers::SetName(kPlaneLayer, "ChallengePlane");
  World& w = World::Current();
  ContentReport soundReport;
  CreateSoundManager(LoadSoundTable(ContentPath("sounds.json"), soundReport));
  SceneController* sc = BuildSceneController(true);
  BuildScope scope(w);

  // Pools first, so their queues are built (their Start) before the battle's Start.
  std::vector<TypedPoolEntry<EnemyType>> enemies;
  for (const auto& d : content.enemies) enemies.push_back({d.kind, {EnemyName(d.kind)}, kEnemiesPerKind});
  MakePool<Enemy_ObjectPooling>("Enemy_ObjectPooling", std::move(enemies));
  std::vector<TypedPoolEntry<BossId>> bosses;
  for (const auto& d : content.bosses)
    bosses.push_back({d.kind, {BossName(d.kind)}, d.kind == BossId::trieuHoi ? kSummonCopies : kBossesPerKind});
  MakePool<Boss_ObjectPooling>("Boss_ObjectPooling", std::move(bosses));
  // Bullets only for the kinds the army brings.
  std::vector<TypedPoolEntry<int>> bullets;
  // Every id gets an entry, with size 0, so that its key exists even when no saved shooter uses
  // it. Entries are pushed in id order, which makes the index equal to the id.
  for (int id = 0; id < 10; ++id) bullets.push_back({id, {BulletName(id)}, 0});
  auto* bulletPool = MakePool<Bullet_ObjectPooling>("Bullet_ObjectPooling", std::move(bullets));
  // Must happen before the pool's Start reads the sizes. A saved soldier of level 3 sets pools[2]
  // to 16; levels outside 1 to 10 are skipped, which keeps the index in range.
  for (const auto& s : ChallengeSave().soldiersSaveMatrix)
    if (s.level >= 1 && s.level <= 10) bulletPool->pools[std::size_t(s.level - 1)].size = kBulletsPerKind;
  std::vector<TypedPoolEntry<int>> hits;
  for (int k = 0; k < 7; ++k) hits.push_back({k, {HitFxName(k)}, kHitFxPerKey});
  MakePool<VFX_ObjectPooling>("VFX_ObjectPooling", std::move(hits));
  // The key type is spelled out because the compiler cannot deduce it from a braced list.
  MakePool<VFXgold_ObjectPooling, int>("VFXgold_ObjectPooling", {{0, {"ChallengeCoinFx"}, kCoinFx}});
  // Built after the templates it relies on, and kept because the mode, the light and the HUD below
  // all need its parts.
  const ChallengeBoosters boosters = BuildChallengeBoosters();

  GameObject* field = GameObject::Create("Field");
  GameObject* wallGo =
      BuildChallengeDressing(field->transform(), {kLaneX, kWallZ, kFrontlineZ, kSpawnZ, 15.0f, ChallengeSave().level});
  // The dressing returns the wall as a root object, and the Wall component goes on that object so
  // that moving it moves the visible stones too.
  Wall* wall = wallGo->AddComponent<Wall>();
  {
    auto* wb = wallGo->AddComponent<WorldBar>();
    wb->offset = {0, 3.6f, 0};
    wb->size = {6.0f, 0.35f};
    wb->fillColor = {0.3f, 0.85f, 0.35f, 1};
    wall->worldBar = wb;
    GameObject* fx = GameObject::Create("wallVFx", wallGo->transform());
    fx->transform()->SetLocalPosition({0, 2.5f, 0});
    ParticleEmitter* p = Burst(fx, {{0.5f, 0.8f, 1.0f, 1}, 40, 4.0f, 0.3f, 0.8f});
    // The wall's burst waits to be played, as the boss's heal effect does.
    p->playOnAwake = false;
    wall->wallVFx = p;
  }

  GameObject* modeGo = GameObject::Create("ModeGameManager");
  ModeGameManager* mode = modeGo->AddComponent<ModeGameManager>();
  // The mode gets its tables here, so it does not have to read the content itself.
  mode->rewardPassStages = content.rewardPassStages;
  mode->amoutNeedKillToLevelUp = content.amoutNeedKillToLevelUp;
  mode->killGoldNormal = content.killGoldNormal;
  mode->killGoldBoss = content.killGoldBoss;

  GameObject* mgo = GameObject::Create("IngameManager_challenge");
  IngameManager_challenge* m = mgo->AddComponent<IngameManager_challenge>();
  m->levels = content.levels;
  m->atkSpeedSoldiers = content.atkSpeedSoldiers;
  m->rangeAttack = content.rangeAttack;
  m->bulletSpeed = content.bulletSpeed;
  // Templates are added in level order: index 0 holds level 1, and the melee and ranged lists must
  // both keep to this.
  for (std::size_t i = 0; i < content.meleeShooters.size(); ++i)
    m->meleeSoldierTemplates.push_back({ChallengeShooterTemplate(0, int(i) + 1)});
  for (std::size_t i = 0; i < content.rangeShooters.size(); ++i)
    m->rangeSoldierTemplates.push_back({ChallengeShooterTemplate(1, int(i) + 1)});
  m->wall = wall;
  // Layer masks are bit sets, so the layer number becomes a shift: layer 3 would give 8.
  m->layerSpot = 1u << kSpotLayer;
  m->layerPlane = 1u << kPlaneLayer;
  // The lane number ties three things together: the spawn position, the spot's id and its index in
  // frontline. As spots are appended, the loop must run in lane order. Spawn point and spot share
  // the lane's x and differ only in z.
  for (int i = 0; i < kLaneCount; ++i) {
    m->posToSpawn[std::size_t(i)] = {kLaneX[i], 0, kSpawnZ};
    GameObject* spotGo = GameObject::Create("Spot_" + std::to_string(i));
    spotGo->layer = kSpotLayer;
    spotGo->transform()->SetPosition({kLaneX[i], 0, kFrontlineZ});
    auto* col = spotGo->AddComponent<BoxCollider>();
    // A trigger can be found by a ray without blocking anything that moves through it. The box is
    // 2.6 wide against the pad's 2.0, so a press slightly beside the pad still hits the spot.
    col->isTrigger = true;
    col->SetSize({2.6f, 3.0f, 2.6f});
    auto* spot = spotGo->AddComponent<Spot>();
    spot->id = i;
    auto* pad = CreatePrimitive("Pad", PrimitiveMesh::Cylinder, spotGo->transform(), {0, 0.04f, 0}, {2.0f, 0.04f, 2.0f},
                                {0.25f, 0.45f, 0.85f, 1});
    pad->castShadows = false;
    m->frontline.push_back(spot);
  }
  // The plane a dragged shooter follows: a flat trigger over the whole field.
  GameObject* plane = GameObject::Create("DragPlane");
  plane->layer = kPlaneLayer;
  // Centred at z 5 with a size of 60 by 90, the box covers x from -30 to 30 and z from -40 to 50.
  // A drag that leaves this area finds no plane.
  plane->transform()->SetPosition({0, 0, 5});
  auto* pc = plane->AddComponent<BoxCollider>();
  pc->isTrigger = true;
  pc->SetSize({60, 0.1f, 90});

  mode->spaceStoneManager = boosters.spaceStone;
  BuildCameraAndLight(*m, *mode, boosters.spaceStone);
  // Comes last because it writes widget pointers into the wall, the mode, the wave manager and the
  // booster managers.
  BuildChallengeHud(*sc, *m, *mode, *wall, boosters);
}

}  // namespace cf
