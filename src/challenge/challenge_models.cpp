#include "challenge/challenge_models.h"

#include <algorithm>
#include <vector>

#include "platform/render_scene.h"
#include "presentation/procedural_rig.h"

namespace cf {
namespace {

GameObject* Pivot(const char* name, Transform* parent, Vec3 pos) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(pos);
  return go;
}

MeshRenderer* Part(const char* name, PrimitiveMesh m, Transform* parent, Vec3 pos, Vec3 scale, Color c) {
  MeshRenderer* r = CreatePrimitive(name, m, parent, pos, scale, c);
  r->castShadows = false;
  return r;
}

void AddWeapon(const std::string& kind, Transform* arm, Color metal, Color wood) {
  if (kind == "spear") {
    Part("Shaft", PrimitiveMesh::Cylinder, arm, {0, -0.4f, 0.25f}, {0.06f, 0.7f, 0.06f}, wood)
        ->transform()
        ->SetLocalEulerAngles({70, 0, 0});
    Part("Tip", PrimitiveMesh::Cone, arm, {0, -0.15f, 0.95f}, {0.14f, 0.3f, 0.14f}, metal)
        ->transform()
        ->SetLocalEulerAngles({70, 0, 0});
  } else if (kind == "axe") {
    Part("Haft", PrimitiveMesh::Box, arm, {0, -0.45f, 0.25f}, {0.07f, 0.07f, 0.7f}, wood);
    Part("Blade", PrimitiveMesh::Box, arm, {0, -0.3f, 0.55f}, {0.06f, 0.38f, 0.26f}, metal);
  } else if (kind == "hammer") {
    Part("Haft", PrimitiveMesh::Box, arm, {0, -0.45f, 0.25f}, {0.08f, 0.08f, 0.75f}, wood);
    Part("Head", PrimitiveMesh::Box, arm, {0, -0.45f, 0.65f}, {0.42f, 0.3f, 0.3f}, metal);
  } else if (kind == "sword") {
    Part("Blade", PrimitiveMesh::Box, arm, {0, -0.45f, 0.38f}, {0.06f, 0.1f, 0.8f}, metal)->emission = 0.15f;
  } else if (kind == "sling" || kind == "staff") {
    Part("Staff", PrimitiveMesh::Cylinder, arm, {0, -0.2f, 0.1f}, {0.08f, 0.75f, 0.08f}, wood);
    Part("Orb", PrimitiveMesh::Sphere, arm, {0, 0.55f, 0.1f}, {0.28f, 0.28f, 0.28f}, metal)->emission = 0.7f;
  } else if (kind == "claws") {
    for (float x : {-0.06f, 0.06f})
      Part("Claw", PrimitiveMesh::Cone, arm, {x, -0.5f, 0.12f}, {0.07f, 0.22f, 0.07f}, metal)
          ->transform()
          ->SetLocalEulerAngles({150, 0, 0});
  } else {  // club
    Part("Club", PrimitiveMesh::Capsule, arm, {0, -0.45f, 0.3f}, {0.16f, 0.3f, 0.16f}, wood)
        ->transform()
        ->SetLocalEulerAngles({80, 0, 0});
  }
}

}  // namespace

GameObject* BuildEnemyModel(Transform* parent, const ChallengeLook& look, bool boss, Transform** hand) {
  GameObject* root = GameObject::Create("Model", parent);
  root->transform()->SetLocalScale(Vec3::One() * look.scale);
  Transform* r = root->transform();
  const Color skin = Color::Lerp(look.body, Color{0.35f, 0.55f, 0.3f, 1}, 0.35f);  // greenish raiders
  const Color wood{0.45f, 0.3f, 0.18f, 1};

  GameObject* body = Pivot("Body", r, {0, 0.55f, 0});
  Transform* b = body->transform();
  MeshRenderer* torso = Part("Torso", PrimitiveMesh::Capsule, b, {0, 0.42f, 0}, {0.6f, 0.36f, 0.46f}, look.body);
  torso->castShadows = true;
  Part("Head", PrimitiveMesh::Sphere, b, {0, 1.02f, 0}, {0.44f, 0.42f, 0.44f}, skin);
  // Two glowing eyes: enemies read as enemies from the far end of a lane.
  for (float x : {-0.09f, 0.09f})
    Part("Eye", PrimitiveMesh::Sphere, b, {x, 1.06f, 0.19f}, {0.08f, 0.06f, 0.05f}, {1, 0.9f, 0.2f, 1})->emission = 1;

  const std::string& armour = look.armourKind;
  if (armour == "helmet" || armour == "plate")
    Part("Helmet", PrimitiveMesh::Sphere, b, {0, 1.14f, 0}, {0.5f, 0.3f, 0.5f}, look.armour);
  if (armour == "plate") Part("Plate", PrimitiveMesh::Box, b, {0, 0.5f, 0.12f}, {0.5f, 0.42f, 0.3f}, look.armour);
  if (armour == "spikes")
    for (float x : {-0.3f, 0.3f})
      Part("Spike", PrimitiveMesh::Cone, b, {x, 0.78f, 0}, {0.14f, 0.3f, 0.14f}, look.armour);
  if (boss) {
    // A boss wears a crown of horns and a glowing core, whatever its kind.
    for (float x : {-0.16f, 0.16f}) Part("Horn", PrimitiveMesh::Cone, b, {x, 1.3f, 0}, {0.1f, 0.3f, 0.1f}, look.trim);
    Part("Core", PrimitiveMesh::Sphere, b, {0, 0.45f, 0.24f}, {0.18f, 0.18f, 0.1f}, look.armour)->emission = 0.9f;
  }

  GameObject* la = Pivot("LeftArm", b, {-0.38f, 0.68f, 0});
  GameObject* ra = Pivot("RightArm", b, {0.38f, 0.68f, 0});
  Part("Sleeve", PrimitiveMesh::Capsule, la->transform(), {0, -0.24f, 0}, {0.18f, 0.17f, 0.18f}, look.trim);
  Part("Sleeve", PrimitiveMesh::Capsule, ra->transform(), {0, -0.24f, 0}, {0.18f, 0.17f, 0.18f}, look.trim);
  AddWeapon(look.weapon, ra->transform(), look.armour, wood);
  if (armour == "shield")
    Part("Shield", PrimitiveMesh::Cylinder, la->transform(), {-0.05f, -0.3f, 0.22f}, {0.5f, 0.04f, 0.5f}, look.armour)
        ->transform()
        ->SetLocalEulerAngles({90, 0, 0});
  if (hand) {
    GameObject* h = Pivot("Hand", ra->transform(), {0, -0.5f, 0.2f});
    *hand = h->transform();
  }

  GameObject* ll = Pivot("LeftLeg", r, {-0.15f, 0.55f, 0});
  GameObject* rl = Pivot("RightLeg", r, {0.15f, 0.55f, 0});
  Part("Boot", PrimitiveMesh::Capsule, ll->transform(), {0, -0.28f, 0}, {0.2f, 0.22f, 0.2f}, look.trim);
  Part("Boot", PrimitiveMesh::Capsule, rl->transform(), {0, -0.28f, 0}, {0.2f, 0.22f, 0.2f}, look.trim);

  auto* rig = root->AddComponent<ProceduralRig>();
  rig->body = b;
  rig->leftArm = la->transform();
  rig->rightArm = ra->transform();
  rig->leftLeg = ll->transform();
  rig->rightLeg = rl->transform();
  return root;
}

void BuildChallengeField(Transform* parent, const float laneX[5], float zNear, float zFar) {
  const float len = zFar - zNear + 20;
  const float mid = (zNear + zFar) * 0.5f + 5;
  // Grass to the horizon, a dirt battlefield, the five lanes as paved strips.
  Part("Grass", PrimitiveMesh::Plane, parent, {0, -0.05f, mid + 40}, {140, 1, 200}, {0.36f, 0.62f, 0.3f, 1});
  Part("Field", PrimitiveMesh::Box, parent, {0, -0.04f, mid}, {17.5f, 0.06f, len}, {0.62f, 0.5f, 0.34f, 1});
  for (int i = 0; i < 5; ++i) {
    const Color paving = i % 2 == 0 ? Color{0.7f, 0.6f, 0.45f, 1} : Color{0.66f, 0.56f, 0.42f, 1};
    Part("Lane", PrimitiveMesh::Box, parent, {laneX[i], 0.0f, mid}, {2.6f, 0.04f, len}, paving);
  }
  // Low stones between the lanes, so the lanes read even where the ground is plain.
  for (int i = 0; i < 4; ++i) {
    const float x = (laneX[i] + laneX[i + 1]) * 0.5f;
    for (float z = zNear + 4; z < zFar + 6; z += 6)
      Part("Marker", PrimitiveMesh::Box, parent, {x, 0.1f, z}, {0.22f, 0.2f, 0.8f}, {0.5f, 0.44f, 0.36f, 1});
  }
  // Scenery: trees along both sides and rocks; the spawn line is a dark gate row.
  for (float side : {-1.0f, 1.0f})
    for (float z = zNear - 6; z < zFar + 30; z += 7) {
      const float x = side * (11.5f + float(int(z) % 3));
      Part("Trunk", PrimitiveMesh::Cylinder, parent, {x, 0.8f, z}, {0.4f, 0.8f, 0.4f}, {0.45f, 0.3f, 0.18f, 1});
      MeshRenderer* crown =
          Part("Crown", PrimitiveMesh::Cone, parent, {x, 3.0f, z}, {2.4f, 3.2f, 2.4f}, {0.2f, 0.5f, 0.25f, 1});
      crown->castShadows = true;
    }
  for (int i = 0; i < 5; ++i) {
    Part("SpawnGate", PrimitiveMesh::Box, parent, {laneX[i] - 1.4f, 1.5f, zFar + 2}, {0.4f, 3, 0.4f},
         {0.3f, 0.2f, 0.22f, 1});
    Part("SpawnGate", PrimitiveMesh::Box, parent, {laneX[i] + 1.4f, 1.5f, zFar + 2}, {0.4f, 3, 0.4f},
         {0.3f, 0.2f, 0.22f, 1});
    Part("SpawnMark", PrimitiveMesh::Box, parent, {laneX[i], 0.05f, zFar + 2}, {2.4f, 0.05f, 0.5f},
         {0.75f, 0.2f, 0.2f, 1})
        ->emission = 0.4f;
  }
}

GameObject* BuildWallModel(Transform* parent, float z, float width) {
  GameObject* wall = GameObject::Create("Wall", parent);
  wall->transform()->SetPosition({0, 0, z});
  Transform* w = wall->transform();
  const Color stone{0.62f, 0.64f, 0.68f, 1}, dark{0.45f, 0.47f, 0.52f, 1};
  Part("WallBody", PrimitiveMesh::Box, w, {0, 1.1f, 0}, {width, 2.2f, 1.0f}, stone)->castShadows = true;
  // Battlements: a row of merlons along the top.
  for (float x = -width * 0.5f + 0.6f; x < width * 0.5f; x += 1.6f)
    Part("Merlon", PrimitiveMesh::Box, w, {x, 2.55f, 0}, {0.9f, 0.7f, 1.0f}, dark);
  for (float x : {-width * 0.5f - 0.6f, width * 0.5f + 0.6f})
    Part("Tower", PrimitiveMesh::Cylinder, w, {x, 2.0f, 0}, {1.8f, 2.0f, 1.8f}, dark)->castShadows = true;
  return wall;
}

}  // namespace cf
