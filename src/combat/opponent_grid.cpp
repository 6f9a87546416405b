#include "combat/opponent_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "combat/soldier_states.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/world.h"

namespace cf {

namespace {
constexpr std::size_t kBruteBelow = 24;  // opponents
}  // namespace

OpponentGrid& OpponentGrid::For(const std::vector<Ref<SoldierBase>>& list) {
  // A battle searches two lists a frame (each side's opponents).
  static OpponentGrid slots[2];
  static int next = 0;
  for (OpponentGrid& g : slots)
    if (g.Matches(list)) return g;
  OpponentGrid& g = slots[next];
  next = (next + 1) % 2;
  g.Build(list);
  return g;
}

bool OpponentGrid::Matches(const std::vector<Ref<SoldierBase>>& list) const {
  return list_ == &list && data_ == list.data() && size_ == list.size() && frame_ == Time::frameCount() &&
         world_ == &World::Current();
}

void OpponentGrid::Build(const std::vector<Ref<SoldierBase>>& list) {
  list_ = &list;
  data_ = list.data();
  size_ = list.size();
  frame_ = Time::frameCount();
  world_ = &World::Current();
  entries_.clear();
  start_.clear();
  brute_ = list.size() < kBruteBelow;
  if (brute_) return;
  // Where each opponent stands now, and the spread of them.
  struct Placed {
    uint32_t index;
    SoldierBase* unit;
    Vec3 p;
    float x, z;
  };
  static std::vector<Placed> placed;
  placed.clear();
  float lx = 0, hx = 0, lz = 0, hz = 0;
  bool any = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    SoldierBase* o = list[i].get();
    if (!o || !o->isAlive) continue;
    Vec3 p = o->transform()->position();
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
      placed.push_back({uint32_t(i), o, p, NAN, NAN});
      continue;
    }
    placed.push_back({uint32_t(i), o, p, p.x, p.z});
    if (!any) {
      lx = hx = p.x, lz = hz = p.z;
      any = true;
    } else {
      lx = std::min(lx, p.x), hx = std::max(hx, p.x);
      lz = std::min(lz, p.z), hz = std::max(hz, p.z);
    }
  }
  cell_ = std::max({kCell, (hx - lx) / float(kMaxSide - 1), (hz - lz) / float(kMaxSide - 1)});
  x0_ = lx, z0_ = lz;
  nx_ = any ? std::min(kMaxSide, int((hx - lx) / cell_) + 1) : 0;
  nz_ = any ? std::min(kMaxSide, int((hz - lz) / cell_) + 1) : 0;
  // Counting sort by cell; positions that are not finite go in one extra
  // bucket at the end, which every search looks through.
  const std::size_t cells = std::size_t(nx_) * std::size_t(nz_);
  auto cellOf = [&](const Placed& p) -> std::size_t {
    if (std::isnan(p.x)) return cells;
    int cx = std::clamp(int((p.x - x0_) / cell_), 0, nx_ - 1), cz = std::clamp(int((p.z - z0_) / cell_), 0, nz_ - 1);
    return std::size_t(cz) * std::size_t(nx_) + std::size_t(cx);
  };
  start_.assign(cells + 2, 0);
  for (const Placed& p : placed) ++start_[cellOf(p) + 1];
  for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
  entries_.resize(placed.size());
  std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
  for (const Placed& p : placed) entries_[fill[cellOf(p)]++] = {p.index, p.unit, p.p};
}

SoldierBase* OpponentGrid::Nearest(const std::vector<Ref<SoldierBase>>& list, Vec3 me) {
  float best = 99999.0f;
  long bestIndex = -1;
  SoldierBase* choice = nullptr;
  auto consider = [&](uint32_t index) {
    SoldierBase* o = list[index].get();
    if (!o) return;
    float d = Distance(o->transform()->position(), me);
    if (o->isAlive && (d < best || (d == best && long(index) > bestIndex))) {
      best = d;
      bestIndex = long(index);
      choice = o;
    }
  };
  // A filed entry: its filed position is its position this frame; the unit
  // is looked up again only when it would be chosen (it may have been
  // destroyed at once since, though destruction normally waits for the frame's end).
  auto considerFiled = [&](const Entry& e) {
    float d = Distance(e.position, me);
    if ((d < best || (d == best && long(e.index) > bestIndex)) && list[e.index].get() == e.unit && e.unit->isAlive) {
      best = d;
      bestIndex = long(e.index);
      choice = e.unit;
    }
  };
  if (brute_) {
    for (uint32_t i = 0; i < list.size(); ++i) consider(i);
  } else {
    const std::size_t cells = std::size_t(nx_) * std::size_t(nz_);
    for (uint32_t e = start_[cells]; e < start_[cells + 1]; ++e) considerFiled(entries_[e]);
    // Rings of cells around the searcher's own cell (which may lie outside
    // the grid): after ring r every unvisited opponent is more than r cells
    // away, so the search stops once the best found is nearer than that.
    auto cellIndex = [&](float v, float origin) {
      float c = std::floor((v - origin) / cell_);
      return int(std::clamp(c, -1e6f, 1e6f));
    };
    const int cx = std::isfinite(me.x) ? cellIndex(me.x, x0_) : 0, cz = std::isfinite(me.z) ? cellIndex(me.z, z0_) : 0;
    const int far = std::max({std::abs(cx), std::abs(cz), std::abs(cx - nx_), std::abs(cz - nz_)}) + 1;
    bool finite = std::isfinite(me.x) && std::isfinite(me.z);
    for (int r = 0; r <= far; ++r) {
      if (finite && r > 0 && best < float(r - 1) * cell_ * 0.9999f - 1e-4f) break;
      auto visit = [&](int x, int z) {
        if (x < 0 || z < 0 || x >= nx_ || z >= nz_) return;
        std::size_t c = std::size_t(z) * std::size_t(nx_) + std::size_t(x);
        for (uint32_t e = start_[c]; e < start_[c + 1]; ++e) considerFiled(entries_[e]);
      };
      if (r == 0) {
        visit(cx, cz);
        continue;
      }
      // Only the part of the ring over the grid: at a battle's start the
      // armies stand apart, and each searcher crossed many rings of cells
      // outside the other army's grid before it reached anyone.
      const bool low = cz - r >= 0 && cz - r < nz_, high = cz + r >= 0 && cz + r < nz_;
      if (low || high)
        for (int x = std::max(cx - r, 0), xe = std::min(cx + r, nx_ - 1); x <= xe; ++x) {
          if (low) visit(x, cz - r);
          if (high) visit(x, cz + r);
        }
      const bool left = cx - r >= 0 && cx - r < nx_, right = cx + r >= 0 && cx + r < nx_;
      if (left || right)
        for (int z = std::max(cz - r + 1, 0), ze = std::min(cz + r - 1, nz_ - 1); z <= ze; ++z) {
          if (left) visit(cx - r, z);
          if (right) visit(cx + r, z);
        }
    }
  }
#ifndef NDEBUG
  SoldierBase* scan = nullptr;
  {
    float b = 99999.0f;
    for (const Ref<SoldierBase>& r : list) {
      SoldierBase* o = r.get();
      if (!o) continue;
      float d = Distance(o->transform()->position(), me);
      if (d <= b && o->isAlive) b = d, scan = o;
    }
  }
  if (scan != choice) {
    Log::Error("OpponentGrid: the grid's nearest opponent differs from the scan's (did a unit move during Update?)");
    std::abort();
  }
#endif
  return choice;
}

}  // namespace cf
