// The nearest living opponent of a battle unit through a uniform grid over
// the opponents' positions, so a battle's target search costs about the
// same per unit however many units fight (a scan of every opponent by
// every unit grows with the square of the army).
//
// Contract: the answer is exactly FindNearestOpponent's (the same float
// distances, the nearest living one, ties to the later one in the list).
// The grid is filed from the positions at the first search of a frame and
// reused by every search of that frame over the same list: units search
// during Update, and nothing moves a unit before the frame's navigation
// and physics steps, which come after, so the filed positions are the
// units' positions. The fallen are left out when it is filed (none rises
// again within a frame); liveness is still read at each search, for those
// who fall during it.
// Debug builds check every answer against the plain scan and stop on a
// difference, so a change that breaks the assumption shows in the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "combat/soldier_base.h"

namespace cf {

class OpponentGrid {
 public:
  // The nearest living opponent in `list` of a unit at `me` (nullptr: none).
  // `hint` (may be null, dead or not in the list) is a likely answer, such as
  // the searcher's last target: it shortens the search, never changes its answer.
  SoldierBase* Nearest(const std::vector<Ref<SoldierBase>>& list, Vec3 me, const SoldierBase* hint = nullptr);

  // The grid of this frame for `list`, rebuilt when the frame or the list changed.
  static OpponentGrid& For(const std::vector<Ref<SoldierBase>>& list);

 private:
  struct Entry {
    uint32_t index;  // in the list: ties go to the higher one
    SoldierBase* unit;
    Vec3 position;  // where it stood when the grid was filed (this frame)
  };
  void Build(const std::vector<Ref<SoldierBase>>& list);
  bool Matches(const std::vector<Ref<SoldierBase>>& list, uint64_t frame, const void* world) const;
  // `choice` itself; debug builds first check it against the plain scan.
  static SoldierBase* Checked(const std::vector<Ref<SoldierBase>>& list, Vec3 me, SoldierBase* choice);

  static constexpr float kCell = 3.0f;
  static constexpr int kMaxSide = 64;  // cells a side; a wider spread gets bigger cells
  const void* list_ = nullptr;
  const void* data_ = nullptr;
  std::size_t size_ = 0;
  uint64_t frame_ = ~0ull;
  const void* world_ = nullptr;
  float cell_ = kCell, x0_ = 0, z0_ = 0;
  int nx_ = 0, nz_ = 0;
  std::vector<uint32_t> start_;  // per cell, into entries_ (nx * nz + 1)
  std::vector<Entry> entries_;
  bool brute_ = true;  // a handful of opponents: the plain scan is cheaper
};

}  // namespace cf
