/*
 * Checks the sound rules as plain functions, with no manager or scene. PlanSound turns a table
 * entry, a requested pitch and the two volume settings into a plan, and SpawnSoundFor maps a
 * soldier's type and level to an effect. Effect names are looked up by index.
 */
#include "presentation/sound_rules.h"

#include <gtest/gtest.h>

namespace cf {
namespace {

TEST(SoundRules, VolumeFollowsMusicForLoopsAndSoundOtherwise) {
  struct Case {
    const char* name;
    bool loop;
    float descVolume;
    int music, sound;
    // A pitch of -1 means "use the entry's own", here 1.5; 0 is a real request and must not fall
    // back.
    float pitch;
    float wantVolume;
    bool wantStart;
    float wantPitch;
  } cases[] = {
      {"effect at default volume", false, 1.0f, 80, 80, -1, 0.8f, true, 1.5f},
      {"effect with sound off never starts", false, 1.0f, 80, 0, -1, 0.0f, false, 1.5f},
      {"music with sound off still plays", true, 0.5f, 80, 0, -1, 0.4f, true, 1.5f},
      {"music off is silent", true, 1.0f, 0, 80, -1, 0.0f, false, 1.5f},
      {"just above the threshold starts", false, 0.02f, 0, 100, -1, 0.02f, true, 1.5f},
      {"at the threshold stays silent", false, 0.01f, 0, 100, -1, 0.01f, false, 1.5f},
      {"explicit pitch wins, 0 included", false, 1.0f, 80, 80, 0.0f, 0.8f, true, 0.0f},
  };
  for (const Case& c : cases) {
    Data_Sound d{"clip", c.descVolume, 0.25f, 1.5f, c.loop};
    // Volume is the entry's volume times the chosen setting over 100: 0.02 at 100 gives 0.02 and
    // starts, while 0.01 does not exceed the threshold.
    SoundPlan p = PlanSound(d, c.pitch, c.music, c.sound);
    EXPECT_NEAR(p.volume, c.wantVolume, 1e-6) << c.name;
    EXPECT_EQ(p.start, c.wantStart) << c.name;
    EXPECT_EQ(p.pitch, c.wantPitch) << c.name;
    EXPECT_EQ(p.loop, c.loop) << c.name;
    EXPECT_EQ(p.delay, 0.25f) << c.name;
  }
}

TEST(SoundRules, SpawnSoundsStayWithinTheirType) {
  EXPECT_EQ(SpawnSoundFor(SoldierType::Melee, 1), SoundEffect::SpawnLv1);
  EXPECT_EQ(SpawnSoundFor(SoldierType::Melee, 9), SoundEffect::SpawnLv9);
  // Level 10 is held at the ninth sound.
  EXPECT_EQ(SpawnSoundFor(SoldierType::Melee, 10), SoundEffect::SpawnLv9);
  EXPECT_EQ(SpawnSoundFor(SoldierType::Range, 1), SoundEffect::SpawnRangeLv1);
  EXPECT_EQ(SpawnSoundFor(SoldierType::Range, 9), SoundEffect::SpawnRangeLv9);
  EXPECT_EQ(SpawnSoundFor(SoldierType::Range, 10), SoundEffect::SpawnRangeLv9);
  EXPECT_EQ(SoundEffectName(33), "bossWarning");
  // Index 31 is a gap among the named effects and yields an empty name.
  EXPECT_EQ(SoundEffectName(31), "");
  EXPECT_EQ(SoundEffectName(22), "SpawnRangeLv1");
}

}  // namespace
}  // namespace cf
