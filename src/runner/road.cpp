#include "runner/road.h"

#include <algorithm>
#include <cmath>

#include "combat/soldier_base.h"
#include "combat/soldier_data.h"
#include "core/level.h"
#include "platform/camera.h"
#include "platform/effects.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_scene.h"
#include "platform/scene.h"
#include "presentation/feedback.h"
#include "presentation/soldier_model.h"
#include "runner/camera_follow.h"
#include "runner/hazards.h"
#include "runner/player.h"

namespace cf {

namespace {

// Layout numbers of the road's look.
constexpr float kRoadWidth = 6.0f;
constexpr float kGateWidth = 2.5f;
constexpr float kGateHeight = 3.0f;
constexpr float kGateGap = 1.3f;  // half the distance between the centres of a pair
constexpr Color kGateBlue{0.20f, 0.55f, 1.0f, 0.5f};
constexpr Color kGateRed{1.0f, 0.22f, 0.20f, 0.5f};
constexpr Color kRoadColour{0.36f, 0.38f, 0.44f, 1.0f};
constexpr Color kPitColour{0.45f, 0.32f, 0.22f, 1.0f};  // earth walls of a hole
constexpr float kPitDepth = 3.0f;                       // down to the ground under the causeway
constexpr Vec3 kRunCameraEuler{27.5f, 180.0f, 0};
constexpr float kJumpUpLead = 1.5f;  // from the jump-up switch to a raised block

MultiGate* BuildGate(Transform* parent, Vec3 position, int value) {
  GameObject* go = GameObject::Create("Gate", parent);
  go->tag = "Gate";
  go->transform()->SetPosition(position);
  auto* gate = go->AddComponent<MultiGate>();
  gate->value = value;
  auto* box = go->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->SetSize({kGateWidth, kGateHeight, 0.3f});
  box->SetCenter({0, kGateHeight * 0.5f, 0});
  gate->col = box;
  gate->gateMesh = CreatePrimitive("Panel", PrimitiveMesh::Box, go->transform(), {0, kGateHeight * 0.5f, 0},
                                   {kGateWidth, kGateHeight, 0.08f}, kGateBlue);
  gate->gateMesh->castShadows = false;
  // A solid frame in the gate's colour: posts and a lintel read at any
  // distance, where the glass alone fades into the road.
  for (float x : {-0.5f, 0.5f})
    CreatePrimitive("Frame", PrimitiveMesh::Box, go->transform(), {x * (kGateWidth - 0.16f), kGateHeight * 0.5f, 0},
                    {0.16f, kGateHeight, 0.16f}, kGateBlue);
  CreatePrimitive("Frame", PrimitiveMesh::Box, go->transform(), {0, kGateHeight, 0}, {kGateWidth, 0.22f, 0.2f},
                  kGateBlue);
  auto* label = go->AddComponent<WorldLabel>();
  label->height = 1.0f;
  label->offset = {0, kGateHeight * 0.55f, 0};
  gate->txt_TextMulti = label;
  gate->ApplyValue();
  return gate;
}

GameObject* TriggerBox(const std::string& name, const std::string& tag, Transform* parent, Vec3 at, Vec3 size) {
  GameObject* go = GameObject::Create(name, parent);
  go->tag = tag;
  go->transform()->SetPosition(at);
  auto* box = go->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->SetSize(size);
  box->SetCenter({0, size.y * 0.5f, 0});
  return go;
}

constexpr Color kTrapRed{0.75f, 0.1f, 0.12f, 1};
constexpr Color kSteel{0.62f, 0.64f, 0.70f, 1};

// A blade, hammer or roller: the authored kill box and a look that moves
// with it. The kill box is the whole authored size whatever the look does.
void BuildMovingTrap(const HazardDefinition& h, Transform* traps, Vec3 at, Vec3 worldOffset) {
  GameObject* go = TriggerBox(h.kind == "blade"    ? "Blade"
                              : h.kind == "hammer" ? "Hammer"
                                                   : "Roller",
                              "Trap", traps, at, h.size);
  auto* body = go->AddComponent<Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
  auto* trap = go->AddComponent<MovingTrap>();
  trap->from = at;
  if (h.motion) {
    trap->offset = worldOffset;
    trap->period = h.motion->period;
    trap->phase = h.motion->phase;
  }
  Vec3 s = h.size;
  GameObject* look = GameObject::Create("Look", go->transform());
  trap->look = look->transform();
  if (h.kind == "blade") {
    // A thin disc standing across its thinnest side, spinning about it.
    bool thinX = s.x < s.z;
    float d = std::max(s.y, thinX ? s.z : s.x);
    look->transform()->SetLocalPosition({0, s.y * 0.5f, 0});
    if (thinX) look->transform()->SetLocalEulerAngles({0, 90, 0});
    GameObject* spin = GameObject::Create("Spin", look->transform());
    trap->look = spin->transform();
    MeshRenderer* disc = CreatePrimitive("Disc", PrimitiveMesh::Cylinder, spin->transform(), {},
                                         {d, 0.5f * std::min(s.x, s.z), d}, kSteel);
    disc->transform()->SetLocalEulerAngles({90, 0, 0});
    CreatePrimitive("Hub", PrimitiveMesh::Box, spin->transform(), {}, {d * 0.25f, d * 0.25f, std::min(s.x, s.z) * 1.2f},
                    kTrapRed);
    trap->kind = MovingTrap::Look::Blade;
  } else if (h.kind == "hammer") {
    // Pivot at the top of the box; an arm down to a head at the bottom.
    look->transform()->SetLocalPosition({0, s.y, 0});
    float arm = s.y * 0.7f;
    CreatePrimitive("Arm", PrimitiveMesh::Box, look->transform(), {0, -arm * 0.5f, 0}, {0.15f, arm, 0.15f}, kSteel);
    CreatePrimitive("Head", PrimitiveMesh::Box, look->transform(), {0, -s.y + s.y * 0.15f, 0}, {s.x, s.y * 0.3f, s.z},
                    kTrapRed);
    trap->kind = MovingTrap::Look::Hammer;
  } else {
    // A cylinder lying across the road (its axis along x).
    float d = std::min(s.y, s.z);
    look->transform()->SetLocalPosition({0, d * 0.5f, 0});
    MeshRenderer* drum =
        CreatePrimitive("Drum", PrimitiveMesh::Cylinder, look->transform(), {}, {d, s.x * 0.5f, d}, kTrapRed);
    drum->transform()->SetLocalEulerAngles({0, 0, 90});
    CreatePrimitive("Band", PrimitiveMesh::Box, look->transform(), {}, {s.x * 1.02f, d * 0.2f, d * 1.02f}, kSteel);
    trap->rollRadius = d * 0.5f;
    trap->kind = MovingTrap::Look::Roller;
  }
  trap->Place();
}

// A raised road block: jumped onto at its near end (+z) and off at its far end.
void BuildRaised(const HazardDefinition& h, Transform* traps, Vec3 at) {
  float w = h.size.x, height = h.size.y, len = h.size.z;
  GameObject* go = GameObject::Create("Con_Duong_Tren_Cao", traps);
  go->transform()->SetPosition(at);
  auto* raised = go->AddComponent<Con_Duong_Tren_Cao>();
  CreatePrimitive("Block", PrimitiveMesh::Box, go->transform(), {0, height * 0.5f, 0}, {w, height, len}, kRoadColour);
  // A jump up lands kJumpUpRise above its ground: the ground marker sits that
  // far under the block's top so the crowd stands on the block, not above it.
  GameObject* top = GameObject::Create("Ground", go->transform());
  top->transform()->SetLocalPosition({0, height - SoldierBase::kJumpUpRise, 0});
  // The rise takes half a second: the crowd leaves the ground a stretch
  // before the block so it is above the block's height when it gets there.
  GameObject* up = TriggerBox("TriggerJumpHigh", "TriggerJumpHigh", traps, at + Vec3{0, 0, len * 0.5f + kJumpUpLead},
                              {std::max(w, kRoadWidth), 1.0f, 0.4f});
  auto* t = up->AddComponent<TriggerActiveTrap>();
  t->Trap = raised;
  t->ground = top->transform();
  // Tall enough to meet a soldier still in the air at the top.
  TriggerBox("TriggerJumpDown", "TriggerJumpDown", traps, at + Vec3{0, 0, -len * 0.5f},
             {std::max(w, kRoadWidth), height + 4.0f, 0.4f});
}

// A split road: two halves tilted up like a drawbridge over a hole that
// swallows whoever is on it, brought level by the switch before it. Level,
// only its sides still drop the crowd.
void BuildSplit(const HazardDefinition& h, Transform* traps, Vec3 at) {
  float w = h.size.x, len = h.size.z;
  GameObject* go = GameObject::Create("Duong_Cut", traps);
  go->transform()->SetPosition(at);
  auto* cut = go->AddComponent<Duong_Cut>();
  // The fall zones reach past the road's edges, so a soldier steered to
  // the very edge still drops.
  float holeWidth = std::max(kRoadWidth, w) + 2.0f;
  MeshRenderer* hole = CreatePrimitive("Hole", PrimitiveMesh::Plane, go->transform(), {0, 0.005f, 0},
                                       {std::max(kRoadWidth, w), 1, len}, kPitColour);
  hole->castShadows = false;
  hole->material = SurfaceMaterial::Pit;
  hole->materialParam = kPitDepth;
  for (int side : {1, -1}) {  // +1 the near half, hinged at the near end
    GameObject* half = GameObject::Create(side > 0 ? "road_down" : "road_top", go->transform());
    half->transform()->SetLocalPosition({0, 0, side * len * 0.5f});
    half->transform()->SetLocalEulerAngles({side * 30.0f, 0, 0});
    CreatePrimitive("Half", PrimitiveMesh::Box, half->transform(), {0, -0.04f, -side * len * 0.25f},
                    {w, 0.1f, len * 0.5f}, kRoadColour);
    (side > 0 ? cut->road_down : cut->road_top) = half;
  }
  auto fall = [&](const char* name, float x, float width) {
    GameObject* z = TriggerBox(name, "Fall", go->transform(), at + Vec3{x, 0, 0}, {width, 1.0f, len});
    return z;
  };
  cut->triggerFall_All = fall("triggerFall_All", 0, holeWidth);
  float edge = (holeWidth - w) * 0.5f;
  cut->triggerFall_l = fall("triggerFall_l", (w + edge) * 0.5f, edge);
  cut->triggerFall_r = fall("triggerFall_r", -(w + edge) * 0.5f, edge);
  cut->triggerFall_l->SetActive(false);
  cut->triggerFall_r->SetActive(false);
  GameObject* sw = TriggerBox("TriggerActiveHideTrap", "TriggerActiveHideTrap", traps,
                              at + Vec3{0, 0, len * 0.5f + h.trigger}, {holeWidth, 1.0f, 0.4f});
  sw->AddComponent<TriggerActiveTrap>()->Trap = cut;
}

void BuildHazard(const HazardDefinition& h, Transform* root, Transform* traps, Transform* freeSoldiers) {
  Vec3 at = root->TransformPoint(h.position);
  if (IsMovingTrapKind(h.kind)) {
    Vec3 offset = h.motion ? root->TransformPoint(h.position + h.motion->offset) - at : Vec3{};
    BuildMovingTrap(h, traps, at, offset);
  } else if (h.kind == "raised") {
    BuildRaised(h, traps, at);
  } else if (h.kind == "split") {
    BuildSplit(h, traps, at);
  } else if (h.kind == "trap") {
    GameObject* go = TriggerBox("Trap", "Trap", traps, at, h.size);
    // A bed of steel spikes on a red plate: it reads as "do not step here"
    // from far up the road, where a plain block reads as a wall.
    CreatePrimitive("Blade", PrimitiveMesh::Box, go->transform(), {0, 0.08f, 0}, {h.size.x, 0.16f, h.size.z}, kTrapRed);
    int nx = std::max(1, int(h.size.x / 0.55f)), nz = std::max(1, int(h.size.z / 0.55f));
    for (int ix = 0; ix < nx; ++ix)
      for (int iz = 0; iz < nz; ++iz) {
        Vec3 p{(float(ix) + 0.5f) / float(nx) * h.size.x - h.size.x * 0.5f, 0.16f + h.size.y * 0.4f,
               (float(iz) + 0.5f) / float(nz) * h.size.z - h.size.z * 0.5f};
        CreatePrimitive("Spike", PrimitiveMesh::Cone, go->transform(), p,
                        {0.36f, std::max(0.3f, h.size.y * 0.8f), 0.36f}, kSteel);
      }
  } else if (h.kind == "fall") {
    GameObject* go = TriggerBox("Fall", "Fall", traps, at, h.size);
    MeshRenderer* hole = CreatePrimitive("Hole", PrimitiveMesh::Plane, go->transform(), {0, 0.005f, 0},
                                         {h.size.x, 1, h.size.z}, kPitColour);
    hole->castShadows = false;
    hole->material = SurfaceMaterial::Pit;
    hole->materialParam = kPitDepth;
  } else if (h.kind == "pad") {
    GameObject* go = TriggerBox("JumpPad", "Be_Nhay_Cao", traps, at, {h.size.x, 0.4f, h.size.z});
    CreatePrimitive("Pad", PrimitiveMesh::Box, go->transform(), {0, 0.05f, 0}, {h.size.x, 0.1f, h.size.z},
                    Color{1.0f, 0.8f, 0.1f, 1});
  } else if (h.kind == "tnt") {
    GameObject* go = TriggerBox("TNT", "TNT", traps, at, {4.4f, 1.2f, 1.0f});
    auto* tnt = go->AddComponent<TNT>();
    tnt->radius = h.radius;
    tnt->isHide = h.hidden;
    tnt->colTrap = go->GetComponent<Collider>();
    for (float x : {1.4f, -1.4f}) {
      MeshRenderer* barrel = CreatePrimitive(x > 0 ? "tnt_l" : "tnt_r", PrimitiveMesh::Cylinder, go->transform(),
                                             {x, 0.5f, 0}, {0.8f, 0.5f, 0.8f}, Color{0.85f, 0.2f, 0.1f, 1});
      (x > 0 ? tnt->tnt_l : tnt->tnt_r) = barrel->gameObject();
    }
    if (h.hidden) {
      tnt->tnt_l->SetActive(false);
      tnt->tnt_r->SetActive(false);
      tnt->colTrap->SetEnabled(false);
      // The switch lies before the pair, the way the crowd comes (+z).
      GameObject* sw = TriggerBox("TriggerActiveHideTrap", "TriggerActiveHideTrap", traps, at + Vec3{0, 0, h.trigger},
                                  {kRoadWidth, 1.0f, 0.4f});
      sw->AddComponent<TriggerActiveTrap>()->Trap = tnt;
    }
  } else if (h.kind == "cage") {
    GameObject* go = TriggerBox("Linh_Cam_tu", "Linh_Cam_Tu", traps, at, {1.2f, 2.0f, 1.2f});
    go->AddComponent<Linh_Cam_tu>();
    CreatePrimitive("Cage", PrimitiveMesh::Cylinder, go->transform(), {0, 1.0f, 0}, {1.2f, 1.0f, 1.2f},
                    Color{0.35f, 0.35f, 0.4f, 0.55f});
  } else if (h.kind == "key") {
    GameObject* go = TriggerBox("Key", "Key", traps, at, {0.8f, 1.5f, 0.8f});
    CreatePrimitive("KeyMesh", PrimitiveMesh::Box, go->transform(), {0, 0.9f, 0}, {0.25f, 0.6f, 0.1f},
                    Color{1.0f, 0.85f, 0.2f, 1})
        ->emission = 0.3f;
  } else if (h.kind == "free") {
    const SoldierData& melee = Soldiers().melee;
    auto tmpl = melee.lvTemplates.find(1);
    GameObject* go = tmpl == melee.lvTemplates.end() ? nullptr : Templates::Instantiate(tmpl->second, freeSoldiers);
    auto* s = go ? go->GetComponent<Soldier>() : nullptr;
    if (!s) {
      Log::Error("A free soldier of the road has no level-1 melee template; left out");
      return;
    }
    go->transform()->SetPosition(at);
    s->isCapture = false;
    SetSoldierModelFree(go, true);
    // Held in place but not kinematic, so a running soldier's touch is a
    // collision the crowd can answer.
    if (auto* body = go->GetComponent<Rigidbody>()) {
      body->isKinematic = false;
      body->useGravity = false;
      body->constraints = RigidbodyConstraints::FreezeAll;
    }
  }
}

}  // namespace

std::string MultiGate::LabelOf(int v) { return v > 0 ? "+" + std::to_string(v) : std::to_string(v); }

void MultiGate::ApplyValue() {
  if (WorldLabel* l = txt_TextMulti.get()) {
    l->text = LabelOf(value);
    l->outlineColor = value > 0 ? Color{0.04f, 0.12f, 0.40f, 1} : Color{0.40f, 0.04f, 0.04f, 1};
  }
  Color glass = value > 0 ? kGateBlue : kGateRed;
  if (MeshRenderer* m = gateMesh.get()) m->color = glass;
  for (std::size_t i = 0; i < transform()->childCount(); ++i) {
    Transform* c = transform()->GetChild(i);
    if (c->gameObject()->name != "Frame") continue;
    if (auto* r = c->gameObject()->GetComponent<MeshRenderer>())
      r->color = {glass.r * 0.85f, glass.g * 0.85f, glass.b * 0.9f, 1};
  }
}

void MultiGate::OffGate() {
  if (Collider* c = col.get()) c->SetEnabled(false);
  if (MultiGate* other = anotherGate.get())
    if (Collider* c = other->col.get()) c->SetEnabled(false);
  // A used pair fades its numbers, so the road behind the crowd does not
  // shout over the crowd itself.
  for (MultiGate* g : {this, anotherGate.get()})
    if (WorldLabel* l = g ? g->txt_TextMulti.get() : nullptr) {
      l->color.a = 0.25f;
      l->outlineColor.a = 0.25f;
    }
}

void BuildRunnerPieces(const LevelDefinition& def, Level& level, bool withRun) {
  Transform* root = level.transform();
  // Road objects with their points, and the road's surface: a strip of the
  // road's exact length under each segment and a disc at every joint, so a
  // bend made of short segments keeps smooth edges instead of the corners of
  // overlapping strips. Only the road's two ends reach past their points.
  struct Joint {
    Vec3 p;
    Transform* road;
  };
  std::vector<Joint> joints;
  for (std::size_t r = 0; r < def.roads.size(); ++r) {
    GameObject* go = GameObject::Create("Road_" + std::to_string(r), root);
    auto* road = go->AddComponent<Road>();
    for (std::size_t i = 0; i < def.roads[r].pathPoints.size(); ++i) {
      Vec3 p = def.roads[r].pathPoints[i];
      GameObject* pt = GameObject::Create("Point_" + std::to_string(i), go->transform());
      pt->transform()->SetLocalPosition(p);
      road->pathPoints.push_back(pt->transform());
      if (joints.empty() || Distance(joints.back().p, p) > 0.01f) joints.push_back({p, go->transform()});
    }
    level.roadObjects.push_back(go);
  }
  const Vec3 kBelow{0, 0.01f, 0};
  constexpr float kEndReach = kRoadWidth * 0.25f;
  float along = 0;  // distance travelled at the joint: the surface's pattern runs on across joints
  for (std::size_t i = 1; i < joints.size(); ++i) {
    Vec3 a = joints[i - 1].p, b = joints[i].p;
    Vec3 d = b - a;
    float len = Distance(a, b);
    Vec3 dir = d / len;
    if (i == 1) a -= dir * kEndReach;
    if (i + 1 == joints.size()) b += dir * kEndReach;
    MeshRenderer* strip = CreatePrimitive("Strip", PrimitiveMesh::Plane, joints[i].road, (a + b) * 0.5f - kBelow,
                                          {kRoadWidth, 1, Distance(a, b)}, kRoadColour);
    strip->castShadows = false;
    strip->material = SurfaceMaterial::Road;
    // Local z runs from a to b; the pattern counts from the road's start.
    strip->materialParam = along + (i == 1 ? -kEndReach : 0.0f) + Distance(a, b) * 0.5f;
    along += len;
    strip->transform()->SetLocalEulerAngles({0, std::atan2(d.x, d.z) * kRad2Deg, 0});
    if (i + 1 < joints.size()) {
      // A flat disc a hair wider than the road: its 16 sides stay outside the edge.
      MeshRenderer* disc = CreatePrimitive("Joint", PrimitiveMesh::Cylinder, joints[i].road, b - kBelow * 1.5f,
                                           {kRoadWidth * 1.02f, 0.004f, kRoadWidth * 1.02f}, kRoadColour);
      disc->castShadows = false;
    }
  }

  Transform* traps = level.trapParent ? level.trapParent->transform() : root;
  for (const GateRowDefinition& row : def.gates) {
    if (row.values.size() == 1) {
      BuildGate(traps, root->TransformPoint(row.position), row.values[0]);
      continue;
    }
    // Seen from behind the crowd (looking down -z) the player's left is +x.
    MultiGate* left = BuildGate(traps, root->TransformPoint(row.position + Vec3{kGateGap, 0, 0}), row.values[0]);
    MultiGate* right = BuildGate(traps, root->TransformPoint(row.position + Vec3{-kGateGap, 0, 0}), row.values[1]);
    left->anotherGate = right;
    right->anotherGate = left;
  }

  Transform* freeSoldiers = level.soldiersParent ? level.soldiersParent->transform() : root;
  for (const HazardDefinition& h : def.hazards) BuildHazard(h, root, traps, freeSoldiers);

  if (!withRun) return;
  if (def.roads.empty() || def.roads[0].pathPoints.empty()) return;

  GameObject* pgo = GameObject::Create("Player", root);
  pgo->transform()->SetPosition(root->TransformPoint(def.roads[0].pathPoints[0]));
  pgo->transform()->SetEulerAngles({0, 180, 0});
  auto* player = pgo->AddComponent<Player>();
  for (const GateRowDefinition& row : def.gates)
    for (int v : row.values) player->spareTarget = std::max(player->spareTarget, std::min(v, Player::kMaxSpares));
  GameObject* army = GameObject::Create("ContainerArmy", pgo->transform());
  player->containerArmy = army->transform();
  GameObject* canvas = GameObject::Create("CountLabel", root);
  auto* label = canvas->AddComponent<WorldLabel>();
  label->height = 0.6f;
  player->txt_Count = label;
  player->canvas = canvas;
  canvas->SetActive(false);

  const SoldierData& melee = Soldiers().melee;
  auto tmpl = melee.lvTemplates.find(1);
  if (tmpl == melee.lvTemplates.end()) {
    Log::Error("Level " + std::to_string(def.level) + ": no level-1 melee template; the run starts without a crowd");
  } else {
    // The starting crowd stands in rows of five behind the front soldier.
    for (int n = 0; n < def.crowd; ++n) {
      GameObject* go = Templates::Instantiate(tmpl->second, army->transform());
      auto* s = go ? go->GetComponent<Soldier>() : nullptr;
      if (!s) {
        Log::Error("Level " + std::to_string(def.level) + ": the level-1 melee template built no Soldier");
        break;
      }
      int row = n / 5, col = n % 5;
      int inRow = std::min(5, def.crowd - row * 5);
      float x = (float(col) - float(inRow - 1) * 0.5f) * 0.75f;
      go->transform()->SetLocalPosition({x, 0, -0.75f * float(row)});
      s->isCapture = true;
      SetSoldierBadgeShown(go, false);
      player->soldiers.push_back(s);
      player->baseSoldiers.push_back(s);
    }
    player->SortBaseSoldiersX();
    player->UpdateAmountSoldier();
  }

  if (Camera* cam = Camera::main()) {
    CameraFollow* follow = cam->gameObject()->GetComponent<CameraFollow>();
    if (!follow) follow = cam->gameObject()->AddComponent<CameraFollow>();
    follow->posYCenter = 0;
    follow->dust = MakeRunDust(root);
    cam->transform()->SetEulerAngles(kRunCameraEuler);
    Vec3 start = pgo->transform()->position();
    follow->centerpoint = {start.x, 0, start.z};
    cam->transform()->SetPosition(start + Vec3{0, follow->posOffset.y, 0} + Vec3{0, 0, 1} * follow->posOffset.Length());
  }
}

}  // namespace cf
