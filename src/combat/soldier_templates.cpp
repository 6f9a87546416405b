#include "combat/soldier_templates.h"

#include "combat/health_bar.h"
#include "combat/soldier_anim_event.h"
#include "platform/scene.h"
#include "presentation/fx_on_spawn.h"

namespace cf {
namespace {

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

SoldierBase* BuildSoldierUnit(SoldierType type, const SoldierStats& st, bool enemy, Transform* parent) {
  GameObject* root = GameObject::Create(SoldierTemplateName(type, st.level), parent);
  SoldierBase* u = enemy ? root->AddComponent<SoldierBase>() : root->AddComponent<Soldier>();
  u->type = type;
  u->level = st.level;
  u->health = st.health;
  u->damage = st.damage;
  u->rangeAttack_Melee = st.rangeAttack_Melee;
  u->v_ProjectTile = st.v_ProjectTile;
  u->intervalAttack = st.intervalAttack;
  u->radius = st.radius;
  u->isEnemy = enemy;
  u->Icon = "icon_" + std::string(SoldierTypeName(type)) + "_" + std::to_string(st.level);

  GameObject* model = GameObject::Create("Model", root->transform());
  model->transform()->SetLocalScale(Vec3::One() * st.look.scale);
  auto* ev = model->AddComponent<SoldierAnimEvent>();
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
  AttachUnitRuntime(*u, st);
  return u;
}

void RegisterSoldierTemplates(const SoldierTable& table) {
  for (const SoldierData* d : {&table.melee, &table.range})
    for (const auto& entry : d->stats)
      Templates::Register(SoldierTemplateName(d->type, entry.first),
                          [type = d->type, stats = entry.second](Transform* parent) {
                            return BuildSoldierUnit(type, stats, false, parent)->gameObject();
                          });
}

void RegisterBattleEffectTemplates() {
  auto fx = [](const std::string& name) {
    Templates::Register(name, [name](Transform* parent) {
      GameObject* go = GameObject::Create(name, parent);
      go->AddComponent<FxOnSpawn>();
      return go;
    });
  };
  for (const char* n : {"Fx_Merge", "Fx_Hit_1", "Fx_Hit_2", "Fx_Hit_3", "Fx_DieOnRoad", "Fx_CollectKey"}) fx(n);
  for (int l = 1; l <= 10; ++l) fx("Projectile_Range_Lv" + std::to_string(l));
}

}  // namespace cf
