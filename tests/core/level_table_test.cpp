// The shipped level table as the generator writes it: sixty levels that load
// without a content error, with every road object standing on its road, square
// to it, and every enemy a soldier the game can build.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/soldier_data.h"
#include "core/level_data.h"
#include "platform/log.h"

namespace cf {
namespace {

struct Near {
  float lateral;  // distance from the road's centre line
  float heading;  // |dx/dz| of the segment there (0: the road runs straight down -z)
};

Near NearestOnRoad(const LevelDefinition& l, Vec3 p) {
  Near best{1e9f, 0};
  for (const RoadDefinition& r : l.roads)
    for (std::size_t i = 0; i + 1 < r.pathPoints.size(); ++i) {
      Vec3 a = r.pathPoints[i], b = r.pathPoints[i + 1];
      Vec3 ab = b - a, ap = p - a;
      float len2 = ab.x * ab.x + ab.z * ab.z;
      float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.z * ab.z) / len2, 0.0f, 1.0f) : 0.0f;
      float dx = p.x - (a.x + ab.x * t), dz = p.z - (a.z + ab.z * t);
      float d = std::sqrt(dx * dx + dz * dz);
      if (d < best.lateral) best = {d, std::fabs(ab.z) > 0 ? std::fabs(ab.x / ab.z) : 1e9f};
    }
  return best;
}

TEST(LevelTable, SixtyLevelsLoadAndEveryObjectStandsOnItsRoad) {
  Log::SetEcho(false);
  ContentReport r;
  LevelData d = LoadLevelData(ContentPath("levels.json"), r);
  ASSERT_TRUE(r.ok()) << r.errors[0];
  ASSERT_EQ(d.Levels.size(), 60u);
  int withKey = 0;
  for (const auto& [n, l] : d.Levels) {
    SCOPED_TRACE("level " + std::to_string(n));
    ASSERT_FALSE(l.roads.empty());
    const Vec3 end = l.roads.back().pathPoints.back();
    for (const GateRowDefinition& g : l.gates) {
      Near at = NearestOnRoad(l, g.position);
      EXPECT_LT(at.lateral, 0.05f) << "a gate row is centred on the road";
      EXPECT_LT(at.heading, 0.02f) << "a gate row stands where the road runs straight";
    }
    bool key = false;
    for (const HazardDefinition& h : l.hazards) {
      Near at = NearestOnRoad(l, h.position);
      EXPECT_LE(at.lateral, 3.0f - std::min(h.size.x, 1.0f) * 0.25f) << h.kind << " lies on the road";
      EXPECT_LT(at.heading, 0.02f) << h.kind << " stands where the road runs straight";
      key = key || h.kind == "key";
    }
    withKey += key;
    for (int x = 0; x < kArenaWidth; ++x)
      for (int y = 0; y < kArenaHeight; ++y)
        EXPECT_LT(l.arena.matrixPos[x][y].z, end.z) << "the board is past the road";
    for (const EnemyUnitDefinition& e : l.arena.enemies) {
      EXPECT_TRUE(Soldiers().Of(e.type).Stats(e.level)) << "enemy level " << e.level;
      EXPECT_LT(e.position.z, l.arena.matrixPos[0][2].z) << "the enemy stands beyond the board's front row";
    }
  }
  EXPECT_GE(withKey, 15) << "about one level in three holds a key";
  EXPECT_LE(withKey, 25);
}

// The first-level scenarios steer by this layout: a free soldier, then +6 on
// the player's left beside +2, then +3 / +5, and two level-1 enemies.
TEST(LevelTable, TheFirstLevelIsTheGentleTutorial) {
  const LevelDefinition* l = Levels().Find(1);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->crowd, 1);
  ASSERT_EQ(l->gates.size(), 2u);
  EXPECT_EQ(l->gates[0].values, (std::vector<int>{6, 2}));
  EXPECT_EQ(l->gates[1].values, (std::vector<int>{3, 5}));
  ASSERT_EQ(l->hazards.size(), 1u);
  EXPECT_EQ(l->hazards[0].kind, "free");
  ASSERT_EQ(l->arena.enemies.size(), 2u);
  for (const auto& e : l->arena.enemies) EXPECT_EQ(e.level, 1);
}

}  // namespace
}  // namespace cf
