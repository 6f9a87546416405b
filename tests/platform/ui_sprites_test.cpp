#include "platform/ui_sprites.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace cf {
namespace {

TEST(SpriteAtlas, EveryIconIsDrawnInsideItsCell) {
  const SpriteAtlas& atlas = SpriteAtlas::Get();
  struct Case {
    const char* name;
    Vec2 solid;  // a point inside the shape (sprite uv)
    bool clearCorner;
  };
  const Case cases[] = {
      {"White", {0.5f, 0.5f}, false}, {"RoundedRect", {0.5f, 0.5f}, true}, {"Circle", {0.5f, 0.5f}, true},
      {"Coin", {0.3f, 0.5f}, true},   {"Brick", {0.2f, 0.6f}, true},       {"Key", {0.6f, 0.5f}, true},
      {"Lock", {0.3f, 0.3f}, true},   {"Star", {0.5f, 0.5f}, true},        {"Gear", {0.5f, 0.75f}, true},
      {"Play", {0.2f, 0.5f}, true},   {"Arrow", {0.3f, 0.5f}, true},       {"Hand", {0.5f, 0.3f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sprite* s = atlas.Find(c.name);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(atlas.Sample(*s, c.solid).a, 0.99f);
    if (c.clearCorner) {
      EXPECT_EQ(atlas.Sample(*s, {0.0f, 0.0f}).a, 0.0f);
      EXPECT_EQ(atlas.Sample(*s, {0.999f, 0.999f}).a, 0.0f);
    }
  }
  // Holes and tints: the gear's hole is clear; the play mark's triangle is white on green.
  EXPECT_EQ(atlas.Sample(*atlas.Find("Gear"), {0.5f, 0.5f}).a, 0.0f);
  Color tri = atlas.Sample(*atlas.Find("Play"), {0.5f, 0.5f});
  EXPECT_GT(tri.r, 0.95f);
  EXPECT_GT(atlas.Find("RoundedRect")->border, 0);
}

// The atlas is drawn with shortcuts (boxes it surely fills, corners shared on
// a lattice, centre looks skipped where corners decide): its bytes must stay
// those of the plain supersampled drawing. A change to a sprite's shapes
// updates the figure here.
TEST(SpriteAtlas, PixelsStayTheSameBytes) {
  const SpriteAtlas atlas;
  const std::vector<uint8_t>& px = atlas.pixels();
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : px) h = (h ^ b) * 1099511628211ull;
  EXPECT_EQ(h, 0xee3e7a67772d70daull);
}

TEST(SpriteAtlas, AnUnknownNameFallsBackToWhiteWithOneError) {
  Log::SetEcho(false);
  Log::ClearCapture();
  const SpriteAtlas& atlas = SpriteAtlas::Get();
  EXPECT_EQ(atlas.FindOrFallback("icon_Nope").name, "White");
  EXPECT_EQ(atlas.FindOrFallback("icon_Nope").name, "White");
  EXPECT_EQ(Log::Count("icon_Nope"), 1u);
}

}  // namespace
}  // namespace cf
