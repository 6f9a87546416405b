/*
 * Builds units, effect bursts and projectiles in code and registers builders for them under string
 * names. A unit is put together in one pass: the root with its component, the stats copied into
 * fields, the child parts, then the runtime parts and the pick collider. The registered lambdas
 * hold their own copies of type, stats, name or burst, so they need neither the soldier table nor
 * the loop variables when they run later.
 */
#include "combat/soldier_templates.h"

#include "combat/board_pick.h"
#include "combat/health_bar.h"
#include "combat/soldier_anim_event.h"
#include "platform/effects.h"
#include "platform/render_scene.h"
#include "platform/scene.h"
#include "presentation/fx_on_spawn.h"

namespace cf {
namespace {

// The bar itself carries the height above the unit, while `main` points at a child, so scaling the
// fill leaves the bar's own transform alone. Both bars of a unit share this height and start
// inactive.
HealthBar* MakeBar(const char* name, Transform* parent) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition({0, 2.1f, 0});
  auto* bar = go->AddComponent<HealthBar>();
  GameObject* fill = GameObject::Create("main", go->transform());
  bar->main = fill->transform();
  bar->maxScaleX = 1.0f;
  go->SetActive(false);
  return bar;
}

}  // namespace

// `st` is read field by field, so later changes to the table don't reach a unit already built. The
// result is the component; its root object is reached through gameObject().
SoldierBase* BuildSoldierUnit(SoldierType type, const SoldierStats& st, bool enemy, Transform* parent) {
  // The object's name takes the level from the stats, while the template is registered under the
  // table's key; the two names agree as long as key and stats carry the same level.
  GameObject* root = GameObject::Create(SoldierTemplateName(type, st.level), parent);
  SoldierBase* u = enemy ? root->AddComponent<SoldierBase>() : root->AddComponent<Soldier>();
  if (!enemy) root->tag = "Soldier";  // what the road's barrels and captures look for
  u->type = type;
  u->level = st.level;
  u->health = st.health;
  u->damage = st.damage;
  u->rangeAttack_Melee = st.rangeAttack_Melee;
  u->v_ProjectTile = st.v_ProjectTile;
  u->intervalAttack = st.intervalAttack;
  u->radius = st.radius;
  u->isEnemy = enemy;
  // The name ends in the plain level number, so level 3 gives "icon_", the type name and "_3".
  u->Icon = "icon_" + std::string(SoldierTypeName(type)) + "_" + std::to_string(st.level);

  GameObject* model = GameObject::Create("Model", root->transform());
  // Scale is set on the model and not on the root. The weapon and hands, as children of the model,
  // follow it: at scale 1.5 a hand at height 1.0 sits at 1.5. The hit point and health bars hang
  // from the root and keep their heights.
  model->transform()->SetLocalScale(Vec3::One() * st.look.scale);
  auto* ev = model->AddComponent<SoldierAnimEvent>();
  // Unit and receiver point at each other, so both links have to be set together.
  ev->soldierBase = u;
  u->animEvent = ev;
  u->obj_weapon = GameObject::Create("Weapon", model->transform());
  GameObject* left = GameObject::Create("LeftHand", model->transform());
  left->transform()->SetLocalPosition({-0.35f, 1.0f, 0.3f});
  GameObject* right = GameObject::Create("RightHand", model->transform());
  right->transform()->SetLocalPosition({0.35f, 1.0f, 0.3f});
  u->leftHand = left->transform();
  u->rightHand = right->transform();
  GameObject* hit = GameObject::Create("HitPos", root->transform());
  hit->transform()->SetLocalPosition({0, 1.1f, 0});
  u->hitPos = hit->transform();
  u->healthBarEnemy = MakeBar("HealthBarEnemy", root->transform());
  u->healthBarPlayer = MakeBar("HealthBarPlayer", root->transform());
  // Both calls come after the stats and child parts are set, so a complete unit is passed to them.
  AttachUnitRuntime(*u, st);
  AttachBoardPickCollider(*u);
  return u;
}

void RegisterSoldierTemplates(const SoldierTable& table) {
  for (const SoldierData* d : {&table.melee, &table.range})
    for (const auto& entry : d->stats)
      Templates::Register(SoldierTemplateName(d->type, entry.first),
                          [type = d->type, stats = entry.second](Transform* parent) {
                            // The templates pass false for `enemy`, so a unit made by name is a
                            // Soldier with the "Soldier" tag; an enemy needs a direct call with
                            // true.
                            return BuildSoldierUnit(type, stats, false, parent)->gameObject();
                          });
}

void RegisterBattleEffectTemplates() {
  struct Burst {
    const char* name;
    Color color;
    int count;
    float speed, size;
  };
  static const Burst kBursts[] = {
      {"Fx_Merge", {1.0f, 0.85f, 0.3f, 1}, 48, 4.5f, 0.3f},
      {"Fx_Hit_1", {1.0f, 0.95f, 0.6f, 1}, 8, 3.0f, 0.12f},
      {"Fx_Hit_2", {1.0f, 0.6f, 0.2f, 1}, 10, 3.5f, 0.1f},
      {"Fx_Hit_3", {1.0f, 1.0f, 1.0f, 1}, 6, 2.5f, 0.15f},
      {"Fx_DieOnRoad", {0.92f, 0.92f, 0.95f, 1}, 18, 2.2f, 0.32f},  // a white poof
      {"Fx_CollectKey", {1.0f, 0.9f, 0.2f, 1}, 20, 3.0f, 0.15f},
      // A barrel going up: a big orange fireball (the barrels ask for it by this name).
      {"FxExplode", {1.0f, 0.55f, 0.12f, 1}, 60, 6.5f, 0.5f},
  };
  // Each lambda takes its own copy of the burst row; the name inside is a string literal and
  // outlives it.
  for (const Burst& b : kBursts)
    Templates::Register(b.name, [b](Transform* parent) {
      GameObject* go = GameObject::Create(b.name, parent);
      auto* fx = go->AddComponent<FxOnSpawn>();
      auto* e = go->AddComponent<ParticleEmitter>();
      // The emitter doesn't start by itself; it is handed to FxOnSpawn through `fxs` below.
      e->playOnAwake = false;
      e->duration = 0.3f;
      e->startLifetime = 0.5f;
      e->startSpeed = b.speed;
      e->startSize = b.size;
      e->startColor = b.color;
      // With no steady rate, the single burst at time 0 emits everything: Fx_Merge throws its 48
      // particles at once and they are gone after their 0.5 second lifetime.
      e->rateOverTime = 0;
      e->bursts = {{0.0f, b.count}};
      fx->fxs.push_back(e);
      return go;
    });
  // Levels 1 to 10 give "Projectile_Range_Lv1" to "Projectile_Range_Lv10". The colour blend below
  // divides by 9 to fit this range, so a new upper level means a new divisor.
  for (int l = 1; l <= 10; ++l) {
    std::string name = "Projectile_Range_Lv" + std::to_string(l);
    Templates::Register(name, [name, l](Transform* parent) {
      GameObject* go = GameObject::Create(name, parent);
      go->AddComponent<FxOnSpawn>();
      // A glowing bolt that grows and warms with the shooter's level.
      GameObject* bolt = GameObject::Create("Bolt", go->transform());
      // The factor runs from 1.0 at level 1 to 1.54 at level 10, which stretches the bolt from
      // 0.45 to about 0.69; the trail width uses the same factor.
      bolt->transform()->SetLocalScale(Vec3{0.12f, 0.12f, 0.45f} * (1.0f + 0.06f * float(l - 1)));
      auto* mr = bolt->AddComponent<MeshRenderer>();
      mr->mesh = PrimitiveMesh::Sphere;
      // The blend is 0 at level 1, a third at level 4 and 1 at level 10.
      mr->color = Color::Lerp({0.4f, 0.8f, 1.0f, 1}, {1.0f, 0.4f, 0.9f, 1}, float(l - 1) / 9.0f);
      mr->emission = 1.0f;
      mr->castShadows = false;
      // A short streak behind the bolt, in its colour.
      auto* trail = go->AddComponent<TrailRenderer>();
      trail->time = 0.18f;
      trail->minVertexDistance = 0.25f;
      trail->startWidth = 0.14f * (1.0f + 0.06f * float(l - 1));
      // Start and end share the bolt's colour and differ in alpha alone, so the streak fades out
      // without changing hue.
      trail->startColor = {mr->color.r, mr->color.g, mr->color.b, 0.8f};
      trail->endColor = {mr->color.r, mr->color.g, mr->color.b, 0.0f};
      return go;
    });
  }
}

}  // namespace cf
