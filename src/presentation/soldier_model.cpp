#include "presentation/soldier_model.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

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
  // The enemy's armour is the same metal darkened towards blood red: a
  // level still reads, and no enemy ever wears our bright colours.
  if (team == Team::Enemy) l.helmet = Color::Lerp(l.helmet, Color{0.35f, 0.05f, 0.06f, 1}, 0.5f);
  l.weapon = l.type == 0 ? Color{0.85f, 0.86f, 0.9f} : Color{0.25f, 0.22f, 0.2f};
  l.scale = 1.0f + 0.07f * float(l.level - 1);
  return l;
}

namespace {

constexpr Color kSkin{1.0f, 0.82f, 0.66f, 1};
constexpr Color kGold{1.0f, 0.80f, 0.22f, 1};
constexpr Color kFreeGrey{0.62f, 0.63f, 0.66f, 1};

// Remembers each part's colour so a free soldier can stand grey and take
// its team's colours when captured; nothing runs per frame.
class SoldierPaint : public Component {
 public:
  std::vector<std::pair<Ref<MeshRenderer>, Color>> parts;
  Ref<WorldLabel> badge;
  bool free = false;
};

}  // namespace

GameObject* BuildSoldierModel(Transform* parent, const SoldierLook& look) {
  GameObject* root = GameObject::Create("Model", parent);
  root->transform()->SetLocalScale(Vec3::One() * look.scale);
  Transform* r = root->transform();
  const bool melee = look.type == 0, enemy = look.team == Team::Enemy;
  const int lv = look.level;

  GameObject* body = Pivot("Body", r, {0, 0.55f, 0});
  Transform* b = body->transform();
  CreatePrimitive("Torso", PrimitiveMesh::Capsule, b, {0, 0.42f, 0}, {0.56f, 0.34f, 0.44f}, look.body);
  CreatePrimitive("Head", PrimitiveMesh::Sphere, b, {0, 1.02f, 0}, {0.42f, 0.42f, 0.42f},
                  enemy ? Color{0.72f, 0.86f, 0.55f, 1} : kSkin);
  if (melee) {
    // A round helmet; enemies wear horns, ours a crest from level 5.
    CreatePrimitive("Helmet", PrimitiveMesh::Sphere, b, {0, 1.12f, 0}, {0.48f, 0.3f, 0.48f}, look.helmet);
    if (enemy) {
      for (float x : {-1.0f, 1.0f}) {
        auto* horn = CreatePrimitive("Horn", PrimitiveMesh::Cone, b, {x * 0.24f, 1.3f, 0}, {0.1f, 0.3f, 0.1f},
                                     Color{0.95f, 0.92f, 0.85f, 1});
        horn->transform()->SetLocalEulerAngles({0, 0, -x * 35});
      }
    } else if (lv >= 5) {
      CreatePrimitive("Crest", PrimitiveMesh::Box, b, {0, 1.32f, -0.02f}, {0.07f, 0.16f, 0.44f},
                      lv >= 8 ? kGold : Color{0.92f, 0.2f, 0.2f, 1});
    }
  } else {
    // Ranged: a tall pointed hood, the clearest outline next to a helmet.
    CreatePrimitive("Helmet", PrimitiveMesh::Sphere, b, {0, 1.08f, 0}, {0.47f, 0.3f, 0.47f}, look.helmet);
    CreatePrimitive("Hood", PrimitiveMesh::Cone, b, {0, 1.34f, -0.04f}, {0.36f, 0.42f, 0.36f}, look.helmet);
  }
  // Armour grows with the level: shoulder guards, a belt, a breastplate, a cape, a crown.
  if (lv >= 2)
    for (float x : {-1.0f, 1.0f})
      CreatePrimitive("Pauldron", PrimitiveMesh::Sphere, b, {x * 0.33f, 0.66f, 0}, {0.24f, 0.18f, 0.26f}, look.helmet);
  if (lv >= 3)
    CreatePrimitive("Belt", PrimitiveMesh::Cylinder, b, {0, 0.2f, 0}, {0.58f, 0.04f, 0.46f},
                    lv >= 6 ? kGold : look.trim);
  if (lv >= 4)
    CreatePrimitive("Plate", PrimitiveMesh::Box, b, {0, 0.5f, 0.2f}, {0.38f, 0.34f, 0.08f}, look.helmet)->emission =
        lv >= 9 ? 0.25f : 0.0f;
  if (lv >= 7) {
    auto* cape = CreatePrimitive("Cape", PrimitiveMesh::Box, b, {0, 0.36f, -0.25f}, {0.5f, 0.72f, 0.05f},
                                 Color{look.body.r * 0.55f, look.body.g * 0.55f, look.body.b * 0.6f, 1});
    cape->transform()->SetLocalEulerAngles({-10, 0, 0});
  }
  if (lv >= 9)
    for (int i = 0; i < 5; ++i) {
      float a = float(i) * 72.0f * kDeg2Rad;
      CreatePrimitive("Crown", PrimitiveMesh::Cone, b, {std::sin(a) * 0.18f, 1.33f, std::cos(a) * 0.18f},
                      {0.08f, 0.14f, 0.08f}, kGold)
          ->emission = 0.3f;
    }

  GameObject* la = Pivot("LeftArm", b, {-0.36f, 0.68f, 0});
  GameObject* ra = Pivot("RightArm", b, {0.36f, 0.68f, 0});
  CreatePrimitive("Sleeve", PrimitiveMesh::Capsule, la->transform(), {0, -0.24f, 0}, {0.16f, 0.16f, 0.16f}, look.trim);
  CreatePrimitive("Sleeve", PrimitiveMesh::Capsule, ra->transform(), {0, -0.24f, 0}, {0.16f, 0.16f, 0.16f}, look.trim);
  float weaponGlow = lv >= 8 ? 0.35f : 0.15f;
  if (melee) {
    // Sword in the right hand (the blade is the unit's weapon object), a
    // round shield on the left arm.
    auto* blade = CreatePrimitive("Weapon", PrimitiveMesh::Box, ra->transform(), {0, -0.45f, 0.36f},
                                  {0.08f, 0.06f, 0.62f + 0.03f * float(lv)}, look.weapon);
    blade->emission = weaponGlow;
    CreatePrimitive("Guard", PrimitiveMesh::Box, blade->transform()->parent(), {0, -0.45f, 0.05f},
                    {0.26f, 0.06f, 0.06f}, lv >= 6 ? kGold : look.trim);
    auto* shield = CreatePrimitive("Shield", PrimitiveMesh::Cylinder, la->transform(), {-0.1f, -0.3f, 0.14f},
                                   {0.5f + 0.015f * float(lv), 0.04f, 0.5f + 0.015f * float(lv)}, look.helmet);
    shield->transform()->SetLocalEulerAngles({0, 0, 90});
  } else {
    // A long gun held forward, its stock under the arm.
    auto* gun = CreatePrimitive("Weapon", PrimitiveMesh::Cylinder, ra->transform(), {0, -0.45f, 0.3f},
                                {0.1f, 0.36f, 0.1f}, look.weapon);
    gun->transform()->SetLocalEulerAngles({90, 0, 0});
    gun->emission = lv >= 8 ? 0.2f : 0.0f;
    CreatePrimitive("Stock", PrimitiveMesh::Box, ra->transform(), {0, -0.5f, -0.08f}, {0.12f, 0.16f, 0.34f},
                    Color{0.45f, 0.30f, 0.18f, 1});
    CreatePrimitive("Sight", PrimitiveMesh::Box, ra->transform(), {0, -0.38f, 0.25f}, {0.05f, 0.06f, 0.14f},
                    lv >= 6 ? kGold : look.trim);
  }

  GameObject* ll = Pivot("LeftLeg", r, {-0.14f, 0.55f, 0});
  GameObject* rl = Pivot("RightLeg", r, {0.14f, 0.55f, 0});
  CreatePrimitive("Boot", PrimitiveMesh::Capsule, ll->transform(), {0, -0.28f, 0}, {0.18f, 0.22f, 0.18f}, look.trim);
  CreatePrimitive("Boot", PrimitiveMesh::Capsule, rl->transform(), {0, -0.28f, 0}, {0.18f, 0.22f, 0.18f}, look.trim);

  // Every part casts into the sun's shadow map; one soft contact blob under
  // the whole soldier grounds it where the sun's shadow falls aside.
  std::vector<MeshRenderer*> parts;
  root->GetComponentsInChildren(parts, true);
  auto* paint = root->AddComponent<SoldierPaint>();
  for (MeshRenderer* m : parts) {
    m->contactShadow = m->gameObject()->name == "Torso";
    paint->parts.push_back({m, m->color});
  }

  // The level on a disc over the head, shown while the soldier stands (on
  // the board, before the fight); the rig hides it once it moves. It sits
  // on the model's root (one object less per soldier in a crowd of hundreds),
  // its offset sized by the scale the unit is built with.
  auto* badge = root->AddComponent<WorldLabel>();
  badge->text = std::to_string(lv);
  badge->height = 0.2f;
  badge->offset = {0, 1.95f * root->transform()->lossyScale().y, 0};
  badge->badge = enemy ? Color{0.85f, 0.2f, 0.2f, 1} : Color{0.16f, 0.42f, 0.92f, 1};
  badge->outlineColor = {0.04f, 0.05f, 0.12f, 1};
  paint->badge = badge;

  auto* rig = root->AddComponent<ProceduralRig>();
  rig->body = b;
  rig->leftArm = la->transform();
  rig->rightArm = ra->transform();
  rig->leftLeg = ll->transform();
  rig->rightLeg = rl->transform();
  rig->badge = badge;
  return root;
}

void SetSoldierModelFree(GameObject* unit, bool free) {
  if (!unit) return;
  std::vector<SoldierPaint*> paints;
  unit->GetComponentsInChildren(paints, true);
  for (SoldierPaint* p : paints) {
    if (p->free == free) continue;
    p->free = free;
    for (auto& [ref, colour] : p->parts)
      if (MeshRenderer* m = ref.get()) {
        // Grey keeps a little of the shape's own light and dark.
        float lum = 0.3f * colour.r + 0.59f * colour.g + 0.11f * colour.b;
        m->color = free ? Color::Lerp(kFreeGrey, Color{lum, lum, lum, 1}, 0.35f) : colour;
      }
    if (auto* rig = p->gameObject()->GetComponent<ProceduralRig>()) rig->SetBadgeAllowed(!free);
  }
}

void SetSoldierBadgeShown(GameObject* unit, bool shown) {
  if (!unit) return;
  std::vector<ProceduralRig*> rigs;
  unit->GetComponentsInChildren(rigs, true);
  for (ProceduralRig* r : rigs) r->SetBadgeAllowed(shown);
}

}  // namespace cf
