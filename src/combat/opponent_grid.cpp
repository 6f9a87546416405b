#include "combat/opponent_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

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
  // Every unit asks every frame: the frame and world are read once per ask,
  // not once per slot tried.
  World& w = World::Current();
  const uint64_t frame = w.time().frameCount;
  for (OpponentGrid& g : slots)
    if (g.Matches(list, frame, &w)) return g;
  OpponentGrid& g = slots[next];
  next = (next + 1) % 2;
  g.Build(list);
  return g;
}

bool OpponentGrid::Matches(const std::vector<Ref<SoldierBase>>& list, uint64_t frame, const void* world) const {
  return list_ == &list && data_ == list.data() && size_ == list.size() && frame_ == frame && world_ == world;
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

SoldierBase* OpponentGrid::Nearest(const std::vector<Ref<SoldierBase>>& list, Vec3 me, const SoldierBase* hint) {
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
    constexpr float kNone = std::numeric_limits<float>::infinity();
    const std::size_t cells = std::size_t(nx_) * std::size_t(nz_);
    for (uint32_t e = start_[cells]; e < start_[cells + 1]; ++e) considerFiled(entries_[e]);
    // floor, clamped to a million cells either way: clamped first, the
    // truncation is exact and one step down for a negative fraction is the
    // floor (a search takes a dozen of these, and std::floor's inline form is long).
    auto cellIndex = [&](float v, float origin) {
      const float c = std::clamp((v - origin) / cell_, -1e6f, 1e6f);
      const int i = int(c);
      return i - int(float(i) > c);
    };
    auto visit = [&](int x, int z) {
      std::size_t c = std::size_t(z) * std::size_t(nx_) + std::size_t(x);
      for (uint32_t e = start_[c]; e < start_[c + 1]; ++e) considerFiled(entries_[e]);
    };
    // Last frame's target is usually still the nearest or close to it: taken
    // first, its distance bounds the search. It is one of the filed entries,
    // so the answer is the same as without it.
    if (hint && nx_ > 0) {
      Vec3 at = hint->transform()->position();
      if (std::isfinite(at.x) && std::isfinite(at.z)) {
        int hx = std::clamp(cellIndex(at.x, x0_), 0, nx_ - 1), hz = std::clamp(cellIndex(at.z, z0_), 0, nz_ - 1);
        std::size_t c = std::size_t(hz) * std::size_t(nx_) + std::size_t(hx);
        for (uint32_t e = start_[c]; e < start_[c + 1]; ++e)
          if (entries_[e].unit == hint) considerFiled(entries_[e]);
      }
    }
    const bool finite = std::isfinite(me.x) && std::isfinite(me.z);
    // The disc below is padded for the rounding of filed cells and
    // positions (a cell taken in error only costs its look); far from the
    // origin the padding grows, and past a unit the ring walk takes over.
    const float slack = finite ? 1e-3f + 1e-5f * (std::fabs(me.x) + std::fabs(me.z) + std::fabs(x0_) + std::fabs(z0_) +
                                                  cell_ * float(nx_ + nz_))
                               : kNone;
    // Without a hint (a unit's first search, or its target fell), the cell
    // of the grid nearest the searcher gives a bound that is rarely much
    // worse: at a battle's start that is the front rank of the other army.
    if (!choice && nx_ > 0 && slack < 1.0f) {
      const int ox = std::clamp(cellIndex(me.x, x0_), 0, nx_ - 1), oz = std::clamp(cellIndex(me.z, z0_), 0, nz_ - 1);
      visit(ox, oz);
      // That cell may be empty (a gap between ranks, or beside a narrower
      // army): then the nearest rings of grid cells around it that hold
      // anyone give the bound, which keeps the searcher on the disc below
      // rather than on the ring walk from its own cell far outside.
      auto visitIn = [&](int x, int z) {
        if (x >= 0 && z >= 0 && x < nx_ && z < nz_) visit(x, z);
      };
      for (int r = 1, rings = std::max(nx_, nz_); !choice && r < rings; ++r) {
        for (int x = ox - r; x <= ox + r; ++x) visitIn(x, oz - r), visitIn(x, oz + r);
        for (int z = oz - r + 1; z < oz + r; ++z) visitIn(ox - r, z), visitIn(ox + r, z);
      }
    }
    if (choice && nx_ > 0 && slack < 1.0f) {
      // A bound: whoever is nearer stands within `best` of the
      // searcher on the ground (height only adds to a distance), so only
      // the cells that disc touches are looked through, a row at a time.
      auto reach = [&] { return best * 1.001f + slack; };
      const float r0 = reach();
      const int zlo = std::clamp(cellIndex(me.z - r0, z0_), 0, nz_ - 1);
      const int zhi = std::clamp(cellIndex(me.z + r0, z0_), 0, nz_ - 1);
      for (int z = zlo; z <= zhi; ++z) {
        const float rowLo = z0_ + float(z) * cell_, rowHi = rowLo + cell_;
        const float gap = std::max(0.0f, std::max(rowLo - me.z, me.z - rowHi) - slack);
        const float r = reach();  // it shrinks as nearer ones are found
        if (gap > r) continue;
        const float half = std::sqrt(r * r - gap * gap);
        const int xlo = std::clamp(cellIndex(me.x - half, x0_), 0, nx_ - 1);
        const int xhi = std::clamp(cellIndex(me.x + half, x0_), 0, nx_ - 1);
        for (int x = xlo; x <= xhi; ++x) visit(x, z);
      }
      return Checked(list, me, choice);
    }
    // Without a bound: rings of cells around the searcher's own cell (which may lie outside
    // the grid). Before ring r, every cell within r - 1 rings is visited, so
    // an unvisited opponent lies beyond the edge of that square on a side
    // where the grid goes on; the walk stops once the best found is nearer
    // than the nearest such edge (with a margin for the rounding of cells),
    // or when no side has cells left.
    const int cx = finite ? cellIndex(me.x, x0_) : 0, cz = finite ? cellIndex(me.z, z0_) : 0;
    for (int r = 0; nx_ > 0; ++r) {
      if (r > 0) {
        const int lo = r - 1;
        float edge = kNone;
        if (cx - lo > 0) edge = std::min(edge, me.x - (x0_ + float(cx - lo) * cell_));
        if (cx + lo < nx_ - 1) edge = std::min(edge, x0_ + float(cx + lo + 1) * cell_ - me.x);
        if (cz - lo > 0) edge = std::min(edge, me.z - (z0_ + float(cz - lo) * cell_));
        if (cz + lo < nz_ - 1) edge = std::min(edge, z0_ + float(cz + lo + 1) * cell_ - me.z);
        if (edge == kNone) break;  // the whole grid is visited
        if (finite && best < edge * 0.9999f - 1e-4f) break;
      }
      if (r == 0) {
        if (cx >= 0 && cz >= 0 && cx < nx_ && cz < nz_) visit(cx, cz);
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
  return Checked(list, me, choice);
}

SoldierBase* OpponentGrid::Checked(const std::vector<Ref<SoldierBase>>& list, Vec3 me, SoldierBase* choice) {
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
#else
  (void)list, (void)me;
#endif
  return choice;
}

}  // namespace cf
