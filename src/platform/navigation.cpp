#include "platform/navigation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace cf {

namespace {
float Sane(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }

// Neighbouring cells must land in different buckets, so the low bits (the
// bucket mask) get the full mix.
uint32_t CellHash(int32_t x, int32_t z) {
  uint32_t h = uint32_t(x) * 0x9E3779B1u + uint32_t(z) * 0x85EBCA77u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  return h;
}

int32_t CellOf(float v, float cell) {
  double c = std::floor(double(v) / double(cell));
  return int32_t(std::clamp(c, -1.0e9, 1.0e9));
}
}  // namespace

// Both are what the step would look up, given by a caller that has them at
// hand; debug builds check that they are.
void FollowTarget::Resolve(Transform* t, NavAgent* itsAgent) {
  assert(itsAgent == t->gameObject()->GetComponent<NavAgent>());
  targetAgent_ = itsAgent;
  resolvedFor_ = t->id();
}

void NavAgent::KnowFollow(FollowTarget* f) {
  assert(f == GetComponent<FollowTarget>());
  follow_ = f;
}

void AgentSystem::Awake() { world().GetSystem<NavigationSystem>().AddSwitch(this); }

void NavAgent::OnEnable() {
  if (registered_) return;
  world().GetSystem<NavigationSystem>().AddAgent(this);
  registered_ = true;
}

void NavAgent::OnDisable() {
  velocity_ = {};
  if (!registered_) return;
  if (auto* sys = world().FindSystem<NavigationSystem>()) sys->RemoveAgent(this);
  registered_ = false;
}

void NavigationSystem::AddAgent(NavAgent* a) {
  a->slot_ = agents_.size();
  agents_.emplace_back(a);
}

// The entry is emptied, not erased, so the others keep their slots (and
// their order) until the next step closes the list up.
void NavigationSystem::RemoveAgent(NavAgent* a) {
  const ObjectId id = a->id();
  std::size_t i = a->slot_;
  if (i >= agents_.size() || !(agents_[i].id() == id)) {
    // Not where it was filed (only an agent never added can get here): look.
    i = 0;
    while (i < agents_.size() && !(agents_[i].id() == id)) ++i;
    if (i == agents_.size()) return;
  }
  agents_[i].reset();
  dirty_ = true;
}

void NavigationSystem::DropEmptyAgents() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    NavAgent* a = agents_[i].get();
    if (!a) continue;
    a->slot_ = kept;
    if (kept != i) agents_[kept] = agents_[i];
    ++kept;
  }
  agents_.resize(kept);
  dirty_ = false;
}

void NavigationSystem::AddSwitch(AgentSystem* s) {
  std::erase_if(switches_, [](const Ref<AgentSystem>& r) { return !r; });
  switches_.emplace_back(s);
}

bool NavigationSystem::anySystemOn() const {
  for (const auto& r : switches_)
    if (AgentSystem* s = r.get(); s && s->isOn()) return true;
  return false;
}

void NavigationSystem::OnUpdate() {
  if (!anySystemOn()) return;
  Step(Time::deltaTime());
}

void NavigationSystem::BuildGrid() {
  const std::size_t n = work_.size();
  std::size_t buckets = 16;
  while (buckets < 2 * n) buckets <<= 1;
  mask_ = uint32_t(buckets - 1);
  head_.assign(buckets, -1);
  next_.assign(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    Work& w = work_[i];
    w.cx = CellOf(w.pos.x, cell_);
    w.cz = CellOf(w.pos.z, cell_);
    uint32_t b = CellHash(w.cx, w.cz) & mask_;
    next_[i] = head_[b];
    head_[b] = int32_t(i);
  }
}

template <class F>
void NavigationSystem::ForNeighbours(std::size_t i, const F& f) const {
  const Work& w = work_[i];
  for (int32_t dz = -1; dz <= 1; ++dz)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const int32_t x = w.cx + dx, z = w.cz + dz;
      for (int32_t j = head_[CellHash(x, z) & mask_]; j >= 0; j = next_[std::size_t(j)]) {
        const Work& o = work_[std::size_t(j)];
        // Buckets are shared by distant cells; only this cell's agents count.
        if (std::size_t(j) != i && o.cx == x && o.cz == z) f(std::size_t(j));
      }
    }
}

void NavigationSystem::Step(float dt) {
  if (dirty_) DropEmptyAgents();
  if (!(dt > 0) || !std::isfinite(dt)) return;

  work_.clear();
  float maxRadius = 0;
  bool anyWalker = false;
  for (const auto& ref : agents_) {
    NavAgent* a = ref.get();
    if (!a || !a->live()) continue;
    a->velocity_ = {};
    Transform* target = nullptr;
    FollowTarget* f = a->follow_.get();
    if (!f) a->follow_ = f = a->GetComponent<FollowTarget>();
    if (f && f->isActiveAndEnabled()) target = f->target.get();
    NavAgent* targetAgent = nullptr;
    if (target) {
      if (!(f->resolvedFor_ == target->id())) {
        f->targetAgent_ = target->gameObject()->GetComponent<NavAgent>();
        f->resolvedFor_ = target->id();
      }
      targetAgent = f->targetAgent_.get();
    }
    float r = Sane(a->radius);
    bool walks = Sane(a->speed) > 0 && target && target != a->transform();
    Vec3 p = a->transform()->position();
    work_.push_back({a, target, targetAgent, p, p, r, walks, 0, 0});
    maxRadius = std::max(maxRadius, r);
    anyWalker = anyWalker || walks;
  }
  if (!anyWalker) return;

  // 1. walk and turn
  for (Work& w : work_) {
    if (!w.walks) continue;
    NavAgent& a = *w.agent;
    Vec3 to = w.target->position() - w.pos;
    to.y = 0;
    float dist = to.Length();
    if (dist < 1e-6f) continue;
    float stop = 0;
    if (w.targetAgent && w.targetAgent->live()) stop = w.radius + Sane(w.targetAgent->radius);
    Vec3 dir = to / dist;
    float stepLen = std::min(Sane(a.speed) * dt, std::max(0.0f, dist - stop));
    w.pos += dir * stepLen;
    // Units stand upright, so the turn is a yaw; one already facing its way
    // is left alone (no transform change, no matrix recomputed).
    // The facing's yaw is worked out again only when the rotation changed
    // since the last step (most walkers that need no turn keep theirs).
    Transform* t = a.transform();
    const Quat rot = t->rotation();
    if (!a.seen_ || std::memcmp(&rot, &a.seenRotation_, sizeof(Quat)) != 0) {
      const Vec3 fwd = rot * Vec3::Forward();
      a.seenRotation_ = rot;
      a.seenYaw_ = std::atan2(fwd.x, fwd.z) * kRad2Deg;
      a.seenTilted_ = std::fabs(fwd.y) > 1e-4f;
      a.seen_ = true;
    }
    const float yaw = a.seenYaw_;
    float delta = DeltaAngle(yaw, std::atan2(dir.x, dir.z) * kRad2Deg);
    if (std::fabs(delta) > 1e-3f || a.seenTilted_) {
      float turn = std::clamp(delta, -Sane(a.turnSpeed) * dt, Sane(a.turnSpeed) * dt);
      t->SetRotation(Quat::AngleAxis(yaw + turn, Vec3::Up()));
    }
  }

  // 2. keep apart. The grid is searched once for pairs that touch or nearly
  // do; the relaxation passes then only revisit those pairs.
  if (maxRadius > 0) {
    cell_ = 2 * maxRadius;
    const float margin = 0.5f * maxRadius;
    BuildGrid();
    pairs_.clear();
    for (std::size_t i = 0; i < work_.size(); ++i) {
      const Work& w = work_[i];
      if (!w.walks) continue;
      ForNeighbours(i, [&](std::size_t j) {
        const Work& o = work_[j];
        float reach = w.radius + o.radius + margin;
        Vec3 d = w.pos - o.pos;
        if (d.x * d.x + d.z * d.z < reach * reach) pairs_.push_back({uint32_t(i), uint32_t(j)});
      });
    }
    push_.resize(work_.size());
    for (int pass = 0; pass < kRelaxationPasses && !pairs_.empty(); ++pass) {
      std::fill(push_.begin(), push_.end(), Vec3{});
      bool any = false;
      for (const auto& [i, j] : pairs_) {
        const Work& w = work_[i];
        const Work& o = work_[j];
        float minDist = w.radius + o.radius;
        Vec3 d = w.pos - o.pos;
        d.y = 0;
        float sq = d.SqrLength();
        if (sq >= minDist * minDist) continue;
        float dist = std::sqrt(sq);
        // Two agents on one spot part along x, the earlier one to -x.
        Vec3 dir = dist > 1e-6f ? d / dist : Vec3{i < j ? -1.0f : 1.0f, 0, 0};
        float share = o.walks ? 0.5f : 1.0f;
        push_[i] += dir * ((minDist - dist) * share);
        any = true;
      }
      if (!any) break;
      for (std::size_t i = 0; i < work_.size(); ++i) work_[i].pos += push_[i];
    }
  }

  // 3. write back. The agents of a battle share one parent (the arena), so
  // its inverse is worked out once, not once per agent as SetPosition does
  // (the same matrix and product, so the same local position); a parent that
  // changed since, as a write below might make it, is worked out again.
  Transform* invOf = nullptr;
  uint64_t invVersion = 0;
  Mat4 inv;
  for (Work& w : work_) {
    if (!w.walks) continue;
    Vec3 moved = w.pos - w.start;
    if (moved.SqrLength() <= 0) continue;
    Transform* t = w.agent->transform();
    if (Transform* parent = t->parent()) {
      const Mat4& toWorld = parent->localToWorldMatrix();
      if (parent != invOf || parent->version() != invVersion) {
        inv = toWorld.Inverse();
        invOf = parent;
        invVersion = parent->version();
      }
      t->SetLocalPosition(inv.MultiplyPoint(w.pos));
    } else {
      t->SetPosition(w.pos);
    }
    w.agent->velocity_ = moved / dt;
  }
}

}  // namespace cf
