#include "presentation/soldier_model.h"

#include <algorithm>

#include "platform/render_scene.h"
#include "presentation/procedural_rig.h"

namespace cf {
namespace {

Color Shade(Color c, float k) {
  return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f), c.a};
}

// Helmet colours by level: bronze, iron, steel … up to gold and crystal, so a
// merge shows at a glance even on a small phone screen.
constexpr Color kHelmetByLevel[10] = {
    {0.62f, 0.42f, 0.25f}, {0.55f, 0.55f, 0.58f}, {0.75f, 0.78f, 0.82f}, {0.30f, 0.70f, 0.35f}, {0.20f, 0.65f, 0.85f},
    {0.60f, 0.35f, 0.85f}, {0.95f, 0.55f, 0.15f}, {0.90f, 0.20f, 0.55f}, {1.00f, 0.82f, 0.20f}, {0.70f, 0.95f, 1.00f},
};

GameObject* Pivot(const char* name, Transform* parent, Vec3 pos) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(pos);
  return go;
}

}  // namespace

SoldierLook DefaultSoldierLook(int type, int level, Team team) {
  SoldierLook l;
  l.type = type == 1 ? 1 : 0;
  l.level = std::clamp(level, 1, 10);
  l.team = team;
  Color base = team == Team::Player ? Color{0.20f, 0.45f, 0.95f} : Color{0.90f, 0.22f, 0.20f};
  // Ranged soldiers are a lighter tint of their team's colour.
  if (l.type == 1) base = Color::Lerp(base, Color::White(), 0.25f);
  // Higher levels are a touch deeper in colour and a step larger.
  l.body = Shade(base, 1.0f - 0.04f * float(l.level - 1));
  l.trim = Shade(l.body, 0.7f);
  l.helmet = kHelmetByLevel[l.level - 1];
  l.weapon = l.type == 0 ? Color{0.85f, 0.86f, 0.9f} : Color{0.25f, 0.22f, 0.2f};
  l.scale = 1.0f + 0.07f * float(l.level - 1);
  return l;
}

GameObject* BuildSoldierModel(Transform* parent, const SoldierLook& look) {
  GameObject* root = GameObject::Create("Model", parent);
  root->transform()->SetLocalScale(Vec3::One() * look.scale);
  Transform* r = root->transform();

  GameObject* body = Pivot("Body", r, {0, 0.55f, 0});
  Transform* b = body->transform();
  CreatePrimitive("Torso", PrimitiveMesh::Capsule, b, {0, 0.42f, 0}, {0.56f, 0.34f, 0.44f}, look.body);
  CreatePrimitive("Head", PrimitiveMesh::Sphere, b, {0, 1.02f, 0}, {0.42f, 0.42f, 0.42f}, {1.0f, 0.82f, 0.66f});
  CreatePrimitive("Helmet", PrimitiveMesh::Sphere, b, {0, 1.12f, 0}, {0.48f, 0.3f, 0.48f}, look.helmet);
  if (look.level >= 5)  // a crest from level 5 on
    CreatePrimitive("Crest", PrimitiveMesh::Cone, b, {0, 1.36f, 0}, {0.12f, 0.22f, 0.12f}, look.helmet);

  GameObject* la = Pivot("LeftArm", b, {-0.36f, 0.68f, 0});
  GameObject* ra = Pivot("RightArm", b, {0.36f, 0.68f, 0});
  CreatePrimitive("Sleeve", PrimitiveMesh::Capsule, la->transform(), {0, -0.24f, 0}, {0.16f, 0.16f, 0.16f}, look.trim);
  CreatePrimitive("Sleeve", PrimitiveMesh::Capsule, ra->transform(), {0, -0.24f, 0}, {0.16f, 0.16f, 0.16f}, look.trim);
  if (look.type == 0) {
    auto* blade = CreatePrimitive("Weapon", PrimitiveMesh::Box, ra->transform(), {0, -0.45f, 0.32f},
                                  {0.07f, 0.08f, 0.7f}, look.weapon);
    blade->emission = 0.15f;
  } else {
    auto* gun = CreatePrimitive("Weapon", PrimitiveMesh::Cylinder, ra->transform(), {0, -0.45f, 0.2f},
                                {0.1f, 0.22f, 0.1f}, look.weapon);
    gun->transform()->SetLocalEulerAngles({90, 0, 0});
  }

  GameObject* ll = Pivot("LeftLeg", r, {-0.14f, 0.55f, 0});
  GameObject* rl = Pivot("RightLeg", r, {0.14f, 0.55f, 0});
  CreatePrimitive("Boot", PrimitiveMesh::Capsule, ll->transform(), {0, -0.28f, 0}, {0.18f, 0.22f, 0.18f}, look.trim);
  CreatePrimitive("Boot", PrimitiveMesh::Capsule, rl->transform(), {0, -0.28f, 0}, {0.18f, 0.22f, 0.18f}, look.trim);

  // Every part casts into the sun's shadow map; one soft contact blob under
  // the whole soldier grounds it where the sun's shadow falls aside.
  std::vector<MeshRenderer*> parts;
  root->GetComponentsInChildren(parts, true);
  for (MeshRenderer* m : parts) m->contactShadow = m->gameObject()->name == "Torso";

  auto* rig = root->AddComponent<ProceduralRig>();
  rig->body = b;
  rig->leftArm = la->transform();
  rig->rightArm = ra->transform();
  rig->leftLeg = ll->transform();
  rig->rightLeg = rl->transform();
  return root;
}

}  // namespace cf
