#include "runner/road.h"

#include <algorithm>
#include <cmath>

#include "combat/soldier_base.h"
#include "combat/soldier_data.h"
#include "core/level_host.h"
#include "core/level_manager.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_scene.h"
#include "platform/scene.h"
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
constexpr Color kGateBlue{0.25f, 0.55f, 1.0f, 0.45f};
constexpr Color kGateRed{1.0f, 0.25f, 0.22f, 0.45f};
constexpr Color kRoadColour{0.42f, 0.44f, 0.50f, 1.0f};
constexpr Vec3 kRunCameraEuler{40.0f, 180.0f, 0};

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
  auto* label = go->AddComponent<WorldLabel>();
  label->height = 0.8f;
  label->offset = {0, kGateHeight * 0.6f, 0};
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

void BuildHazard(const HazardDefinition& h, Transform* root, Transform* traps, Transform* freeSoldiers) {
  Vec3 at = root->TransformPoint(h.position);
  if (h.kind == "trap") {
    GameObject* go = TriggerBox("Trap", "Trap", traps, at, h.size);
    CreatePrimitive("Blade", PrimitiveMesh::Box, go->transform(), {0, h.size.y * 0.5f, 0}, h.size,
                    Color{0.75f, 0.1f, 0.12f, 1});
  } else if (h.kind == "fall") {
    GameObject* go = TriggerBox("Fall", "Fall", traps, at, h.size);
    CreatePrimitive("Hole", PrimitiveMesh::Plane, go->transform(), {0, 0.005f, 0}, {h.size.x, 1, h.size.z},
                    Color{0.05f, 0.05f, 0.08f, 1})
        ->castShadows = false;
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
  if (WorldLabel* l = txt_TextMulti.get()) l->text = LabelOf(value);
  if (MeshRenderer* m = gateMesh.get()) m->color = value > 0 ? kGateBlue : kGateRed;
}

void MultiGate::OffGate() {
  if (Collider* c = col.get()) c->SetEnabled(false);
  if (MultiGate* other = anotherGate.get())
    if (Collider* c = other->col.get()) c->SetEnabled(false);
}

void BuildRunnerPieces(const LevelDefinition& def, Level& level) {
  Transform* root = level.transform();
  // Road objects with their points and a strip of road under each segment.
  Vec3 prev{};
  bool havePrev = false;
  for (std::size_t r = 0; r < def.roads.size(); ++r) {
    GameObject* go = GameObject::Create("Road_" + std::to_string(r), root);
    auto* road = go->AddComponent<Road>();
    for (std::size_t i = 0; i < def.roads[r].pathPoints.size(); ++i) {
      Vec3 p = def.roads[r].pathPoints[i];
      GameObject* pt = GameObject::Create("Point_" + std::to_string(i), go->transform());
      pt->transform()->SetLocalPosition(p);
      road->pathPoints.push_back(pt->transform());
      if (havePrev && Distance(prev, p) > 0.01f) {
        Vec3 mid = (prev + p) * 0.5f;
        float len = Distance(prev, p);
        MeshRenderer* strip = CreatePrimitive("Strip", PrimitiveMesh::Plane, go->transform(), mid - Vec3{0, 0.01f, 0},
                                              {kRoadWidth, 1, len + kRoadWidth * 0.5f}, kRoadColour);
        strip->castShadows = false;
        Vec3 d = p - prev;
        strip->transform()->SetLocalEulerAngles({0, std::atan2(d.x, d.z) * kRad2Deg, 0});
      }
      prev = p;
      havePrev = true;
    }
    level.roadObjects.push_back(go);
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

  // The headless arena entry starts on the board: it has no run to make.
  LevelManager* lm = LevelManager::instanceOrNull();
  if (lm && !lm->initOnStart) return;
  if (def.roads.empty() || def.roads[0].pathPoints.empty()) return;

  GameObject* pgo = GameObject::Create("Player", root);
  pgo->transform()->SetPosition(root->TransformPoint(def.roads[0].pathPoints[0]));
  pgo->transform()->SetEulerAngles({0, 180, 0});
  auto* player = pgo->AddComponent<Player>();
  player->levelManager = lm;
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
    LevelHost::Current().setCameraCentreHeight = [](float y) {
      if (CameraFollow* f = CameraFollow::instanceOrNull()) f->posYCenter = y;
    };
    cam->transform()->SetEulerAngles(kRunCameraEuler);
    Vec3 start = pgo->transform()->position();
    follow->centerpoint = {start.x, 0, start.z};
    cam->transform()->SetPosition(start + Vec3{0, follow->posOffset.y, 0} + Vec3{0, 0, 1} * follow->posOffset.Length());
  }
}

}  // namespace cf
