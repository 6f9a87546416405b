#include "presentation/fallen_body.h"

#include <vector>

#include "platform/object.h"
#include "platform/tween.h"
#include "presentation/procedural_rig.h"

namespace cf {
namespace {

constexpr float kFallSeconds = 0.5f;  // the rig's fall takes the first 60 % of this
constexpr float kSinkDelay = 0.6f;    // lies still a moment before sinking
constexpr float kSinkSeconds = 0.7f;
constexpr float kSinkDepth = 1.3f;  // below the road's top or the courtyard's tiles

// A crowd running into a spike bed loses dozens of soldiers within a few
// frames; a handful of bodies reads as well as all of them, and each costs
// about what a running soldier does while it falls and sinks. The rest leave
// only the poof.
constexpr std::size_t kMaxBodies = 6;

std::vector<Ref<GameObject>>& LiveBodies() {
  static std::vector<Ref<GameObject>> bodies;
  std::erase_if(bodies, [](const Ref<GameObject>& b) { return !b || !b->activeSelf(); });
  return bodies;
}

ProceduralRig* ModelRig(GameObject* unit) {
  if (!unit) return nullptr;
  std::vector<ProceduralRig*> rigs;
  unit->GetComponentsInChildren(rigs, true);
  return rigs.empty() ? nullptr : rigs.front();
}

}  // namespace

void DropFallenBody(GameObject* unit) {
  auto& live = LiveBodies();
  if (live.size() >= kMaxBodies) return;
  ProceduralRig* rig = ModelRig(unit);
  if (!rig) return;
  GameObject* model = rig->gameObject();
  GameObject* body = GameObject::Create("FallenBody");
  live.push_back(body);
  Transform* bt = body->transform();
  bt->SetPosition(model->transform()->position());
  bt->SetRotation(model->transform()->rotation());
  model->transform()->SetParent(bt, true);
  // The unit's animator goes dark with the unit: the rig plays the fall from its own clock.
  rig->animator = nullptr;
  rig->poseSource = nullptr;
  rig->state = "die";
  rig->normalizedTime = 0;
  rig->SetBadgeAllowed(false);
  Ref<ProceduralRig> r = rig;
  DOFloat(
      0.0f, 1.0f, kFallSeconds,
      [r](float t) {
        if (ProceduralRig* g = r.get()) g->normalizedTime = t;
      },
      body);
  Ref<GameObject> ref = body;
  DOLocalMoveY(bt, bt->localPosition().y - kSinkDepth, kSinkSeconds)
      .SetDelay(kFallSeconds + kSinkDelay)
      .SetEase(Ease::InQuad)
      .OnComplete([ref] {
        // Switched off, not destroyed, like the dead soldier it came from:
        // both go with the level, and a handful of bodies destroyed in the
        // same frame would cost more than the whole crowd's frame.
        if (ref) ref->SetActive(false);
      });
}

void SinkFallenModel(GameObject* unit, float delay) {
  ProceduralRig* rig = ModelRig(unit);
  if (!rig) return;
  Transform* mt = rig->transform();
  Ref<GameObject> model = rig->gameObject();
  DOLocalMoveY(mt, mt->localPosition().y - kSinkDepth, kSinkSeconds)
      .SetDelay(delay)
      .SetEase(Ease::InQuad)
      .OnComplete([model] {
        if (model) model->SetActive(false);
      });
}

}  // namespace cf
