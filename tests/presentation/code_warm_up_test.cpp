#include "presentation/code_warm_up.h"

#include <gtest/gtest.h>

#include "platform/random.h"
#include "platform/world.h"

namespace cf {
namespace {

// The warm-up runs beside a live game: whatever it does must stay in its
// own world. The game's world stays current and untouched, the shared
// generator is not drawn from (a replay would drift), and the work comes in
// the slices it is asked for.
TEST(CodeWarmUp, WorksInItsOwnWorldAndLeavesTheGameAlone) {
  World game;
  GameObject::Create("GameObject");
  const std::size_t objects = game.objects().size();
  Random::InitState(42);
  const uint32_t expected = Random::NextU32();
  Random::InitState(42);

  auto warmUp = std::make_unique<CodeWarmUp>(6);
  EXPECT_EQ(World::CurrentOrNull(), &game);
  // A budget of nothing still runs one frame a call, no more.
  EXPECT_TRUE(warmUp->Run(0));
  EXPECT_EQ(warmUp->framesRun(), 1);
  EXPECT_EQ(World::CurrentOrNull(), &game);
  EXPECT_EQ(game.objects().size(), objects);
  int calls = 1;
  while (warmUp->Run(0)) ++calls;
  EXPECT_EQ(calls + 1, 6);
  EXPECT_TRUE(warmUp->done());
  EXPECT_FALSE(warmUp->Run(1000));  // finished: nothing more is done
  EXPECT_EQ(warmUp->framesRun(), 6);
  EXPECT_EQ(World::CurrentOrNull(), &game);
  EXPECT_EQ(game.objects().size(), objects);
  EXPECT_EQ(Random::NextU32(), expected);

  // Dropped halfway (the game left its loading screen), it cleans up the same way.
  warmUp = std::make_unique<CodeWarmUp>(100);
  warmUp->Run(0);
  warmUp.reset();
  EXPECT_EQ(World::CurrentOrNull(), &game);
  EXPECT_EQ(game.objects().size(), objects);
}

}  // namespace
}  // namespace cf
