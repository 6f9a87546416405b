/*
 * Assembles a humanoid enemy out of primitives hung on empty joints. BuildEnemyModel lays out a
 * body joint that carries torso, head, armour and both arms, with the two leg joints beside it
 * under the root. Pivot makes the joints, Part hangs meshes on them and AddWeapon fills the right
 * arm. The joints go to a ProceduralRig at the end, so turning one moves everything beneath it.
 */
#include "challenge/challenge_models.h"

#include <algorithm>
#include <vector>

#include "platform/render_scene.h"
#include "presentation/procedural_rig.h"

namespace cf {
namespace {

// An empty object whose origin is the joint. Meshes are placed below it, so a rotation swings a
// limb from the shoulder or hip and not about its middle.
GameObject* Pivot(const char* name, Transform* parent, Vec3 pos) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(pos);
  return go;
}

// Parts cast no shadow by default. The torso turns its shadow back on, which leaves one caster per
// enemy.
MeshRenderer* Part(const char* name, PrimitiveMesh m, Transform* parent, Vec3 pos, Vec3 scale, Color c) {
  MeshRenderer* r = CreatePrimitive(name, m, parent, pos, scale, c);
  r->castShadows = false;
  return r;
}

// Positions are local to the arm joint. A kind that matches no branch gets the club, so a misspelt
// name in the content shows up as a wrong weapon and not as an error.
void AddWeapon(const std::string& kind, Transform* arm, Color metal, Color wood) {
  if (kind == "spear") {
    // Turning 70 degrees about X lays the shaft forward. A point 0.7 along it from the centre is
    // at y -0.4 + 0.24 = -0.16 and z 0.25 + 0.66 = 0.91, close to where the tip is placed. A new
    // angle or length needs a new tip position.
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

// The scale goes on the model's root, so the numbers below describe an enemy of scale 1. At scale
// 2 the head centre moves from 0.55 + 1.02 = 1.57 up to 3.14. Anything a caller places outside
// this root must apply look.scale itself.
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

  // The tests are not exclusive: "plate" gets a helmet as well as the chest plate. The shield
  // comes further down because it needs the left arm, and an unknown kind simply adds nothing.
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
  // The hand is a child of the right arm, so whatever is put in it follows the arm's swing.
  if (hand) {
    GameObject* h = Pivot("Hand", ra->transform(), {0, -0.5f, 0.2f});
    *hand = h->transform();
  }

  // The legs hang from the root and not from the body, so body movement does not drag the feet
  // along. Their joints share the body's height of 0.55.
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

}  // namespace cf
