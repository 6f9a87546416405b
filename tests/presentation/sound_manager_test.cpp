/*
 * Drives a SoundManager built from a small hand-made table and checks what its voices do as the
 * save record and the requests change. Requests go through the static PlayEffect and PlayMusic or
 * straight to a voice's PlaySound, and results are read back from playing(), plan() and listSound.
 * The last test needs no manager: it checks the table loader against the shipped JSON and a broken
 * table.
 */
#include "level_fixture.h"

namespace cf {
namespace {

class SoundTest : public test::LevelTest {
 protected:
  SoundManager* Manager() {
    for (const char* clip : {"sfx_death", "sfx_ready", "sfx_ready2", "music_battle"})
      AudioClips::Register(std::make_shared<AudioClip>(clip, std::vector<float>(22050, 0.1f)));
    // Entries not filled in here stay without a clip, which a later test relies on for the Menu
    // track.
    SoundTable t;
    t.effects[int(SoundEffect::Death)] = {Data_Sound{"sfx_death", 1.0f, 0.0f, 1.0f, false}};
    // Variant 0 waits 0.5 s and variant 1 starts at once, so the tests can tell a pending request
    // from a running one.
    t.effects[int(SoundEffect::Ready)] = {Data_Sound{"sfx_ready", 1.0f, 0.5f, 1.0f, false},
                                          Data_Sound{"sfx_ready2", 1.0f, 0.0f, 1.0f, false}};
    t.tracks[int(BGMusic::Battle)] = Data_Sound{"music_battle", 0.5f, 0.0f, 1.0f, true};
    SoundManager* m = CreateSoundManager(t);
    Step();
    return m;
  }
};

TEST_F(SoundTest, SoundOffSilencesEffectsButNotMusic) {
  SoundManager* m = Manager();
  rec->volumeSound() = 0;
  SoundManager::PlayEffect(SoundEffect::Death);
  SoundManager::PlayMusic(BGMusic::Battle);
  EXPECT_FALSE(m->soundEffects[int(SoundEffect::Death)]->playing());
  EXPECT_TRUE(m->bgMusic->playing());
  // The table's 0.5 scaled by a music volume of 80 out of 100.
  EXPECT_NEAR(m->bgMusic->plan().volume, 0.4f, 1e-6);
  EXPECT_TRUE(m->bgMusic->plan().loop);
  // Music off silences the running track.
  rec->volumeMusic() = 0;
  SoundManager::PlayMusic(BGMusic::Battle);
  EXPECT_FALSE(m->bgMusic->playing());
  // Without a save record nothing plays at all.
  rec->volumeSound() = 80;
  // The sound volume is back at 80, so only the missing record can explain the silence.
  rec->isAvailable = false;
  SoundManager::PlayEffect(SoundEffect::Death);
  EXPECT_FALSE(m->soundEffects[int(SoundEffect::Death)]->playing());
}

TEST_F(SoundTest, BadIndicesDelaysAndTheListOfVoices) {
  SoundManager* m = Manager();
  SoundObject* ready = m->soundEffects[int(SoundEffect::Ready)];
  // Ready has variants 0 and 1 only; index 5 must be refused without counting as a play.
  ready->PlaySound(5, -1);
  m->bgMusic->PlaySound(int(BGMusic::Menu), -1);  // a track without a clip
  EXPECT_EQ(ready->playCount(), 0);
  EXPECT_FALSE(m->bgMusic->playing());
  EXPECT_TRUE(m->listSound.empty());

  ready->PlaySound(0, -1);
  StepSeconds(0.3);
  EXPECT_FALSE(ready->playing());
  ready->PlaySound(1, 1.2f);  // replaces the waiting request
  EXPECT_TRUE(ready->playing());
  EXPECT_EQ(ready->clip(), "sfx_ready2");
  EXPECT_FLOAT_EQ(ready->plan().pitch, 1.2f);
  ready->PlaySound(0, -1);
  // Variant 0 waits anew: silent at 0.45 s, playing by 0.55 s, past its 0.5 s delay.
  StepSeconds(0.45);
  EXPECT_FALSE(ready->playing());
  StepSeconds(0.1);
  EXPECT_TRUE(ready->playing());
  EXPECT_EQ(m->listSound.size(), 1u);
  m->PauseAllSound();
  EXPECT_FALSE(ready->playing());
  m->UnPauseAllSound();
  EXPECT_TRUE(ready->playing());
  Destroy(ready->gameObject());
  Step();
  m->ReloadListAllSound();
  EXPECT_TRUE(m->listSound.empty());
}

TEST_F(SoundTest, TheShippedTableNamesEveryEffectAndTrack) {
  ContentReport r;
  SoundTable t = LoadSoundTable(ContentPath("sounds.json"), r);
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  for (int i = 0; i < kSoundEffectCount; ++i) {
    if (!SoundEffectName(i).empty()) {
      EXPECT_FALSE(t.effects[i].empty()) << SoundEffectName(i);
      for (const Data_Sound& d : t.effects[i]) EXPECT_TRUE(AudioClips::Find(d.clip)) << d.clip;
    }
  }
  EXPECT_TRUE(t.effects[31].empty());
  for (const auto& tr : t.tracks) {
    EXPECT_TRUE(tr.isLoop);
    EXPECT_TRUE(AudioClips::Find(tr.clip)) << tr.clip;
  }
  nlohmann::json bad = {
      {"soundEffects", {{"Death", {{{"clip", "x"}, {"volume", 3}}}}, {"Boom", nlohmann::json::array()}}},
      {"bgMusic", nlohmann::json::object()}};
  ContentReport br{"content/sounds.json", {}};
  ParseSoundTable(bad, br);
  std::string all;
  // Joined so the checks don't depend on error order; one parse must report all three faults.
  for (auto& e : br.errors) all += e + "\n";
  EXPECT_NE(all.find("soundEffects.Death[0].volume: must lie in 0..1"), std::string::npos) << all;
  EXPECT_NE(all.find("soundEffects.Boom: is not an effect name"), std::string::npos) << all;
  EXPECT_NE(all.find("bgMusic.Menu: is missing"), std::string::npos) << all;
}

}  // namespace
}  // namespace cf
