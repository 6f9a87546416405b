#include "platform/audio.h"

#include <fstream>
#include <map>

#include "platform/sound_bank.h"
#include "test_support.h"

namespace cf {
namespace {

class AudioTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Half a second of silence-free tone.
    clip = std::make_shared<AudioClip>("Tone", std::vector<float>(AudioClip::kSampleRate / 2, 0.5f));
    source = GameObject::Create("Voice")->AddComponent<AudioSource>();
    source->clip = clip;
  }
  AudioClipPtr clip;
  AudioSource* source = nullptr;
};

TEST_F(AudioTest, DelayedPlayRunsItsDelayThenItsClip) {
  source->PlayDelayed(0.5f);
  EXPECT_TRUE(source->isPlaying());
  StepSeconds(0.4);
  EXPECT_FLOAT_EQ(source->time(), 0);
  StepSeconds(0.35);  // 0.25 s into the clip
  EXPECT_NEAR(source->time(), 0.25f, 0.02f);
  StepSeconds(0.3);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, NewPlayReplacesAndPauseHoldsThePlayhead) {
  source->PlayDelayed(0.5f);
  StepSeconds(0.25);
  source->Play();  // the delayed start is dropped: it plays now, from the top
  EXPECT_EQ(source->playCount(), 2u);
  StepSeconds(0.2);
  EXPECT_NEAR(source->time(), 0.2f, 0.02f);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  StepSeconds(1.0);
  source->UnPause();
  EXPECT_NEAR(source->time(), 0.2f, 0.02f);
  StepSeconds(0.4);
  EXPECT_FALSE(source->isPlaying());

  source->loop = true;
  source->pitch = 2.0f;  // twice as fast through the clip
  source->Play();
  StepSeconds(0.5);  // a full second of clip: twice round the loop
  EXPECT_TRUE(source->isPlaying());
  EXPECT_LT(source->time(), 0.1f);
  source->gameObject()->SetActive(false);
  EXPECT_FALSE(source->isPlaying());

  const auto& req = AudioSystem::Of(*world).requests();
  ASSERT_GE(req.size(), 5u);
  EXPECT_EQ(req[0].kind, AudioRequest::Play);
  EXPECT_FLOAT_EQ(req[0].delay, 0.5f);
  EXPECT_EQ(req[0].clip, "Tone");
  EXPECT_EQ(req[2].kind, AudioRequest::Pause);
  EXPECT_EQ(req[3].kind, AudioRequest::UnPause);
  EXPECT_TRUE(req[4].loop);
}

TEST_F(AudioTest, PlayWithoutClipWarnsAndStaysSilent) {
  source->clip = nullptr;
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(AudioSystem::Of(*world).requests().empty());
}

TEST(SoundBank, NotesAndClipLengths) {
  struct Case {
    const char* note;
    bool ok;
    float hz;
  } cases[] = {{"A4", true, 440},      {"A3", true, 220},     {"C4", true, 261.63f},
               {"C#4", true, 277.18f}, {"Bb1", true, 58.27f}, {"-", true, 0},
               {"H4", false, 0},       {"A", false, 0},       {"A44", false, 0}};
  for (const auto& c : cases) {
    float hz = -1;
    EXPECT_EQ(NoteFrequency(c.note, hz), c.ok) << c.note;
    if (c.ok) {
      EXPECT_NEAR(hz, c.hz, 0.05f) << c.note;
    }
  }
  SfxParams p;
  p.attack = 0.1f;
  p.sustain = 0.2f;
  p.decay = 0.2f;
  EXPECT_EQ(SynthesizeEffect(p).size(), std::size_t(0.5f * AudioClip::kSampleRate));
  p.wave = Wave::Noise;
  EXPECT_EQ(SynthesizeEffect(p, 5), SynthesizeEffect(p, 5));  // reproducible
  MusicParams m;
  m.bpm = 120;  // an eighth is 0.25 s
  m.melody = {440, 0, 440, 0};
  m.bass = {110, 110, 110};  // three quarters outlast the melody: 1.5 s
  auto music = SynthesizeMusic(m);
  EXPECT_NEAR(float(music.size()) / AudioClip::kSampleRate, 1.5f, 0.01f);
}

// A line's repeated pitches are rendered once and mixed in at each place:
// every occurrence must still sound alike, a rest stays silent, and a noise
// line keeps drawing from its generator instead of repeating a note.
TEST(SoundBank, RepeatedNotesSoundAlikeAndNoiseRunsOn) {
  MusicParams m;
  m.bpm = 120;
  m.melody = {440, 0, 440, 660};
  m.wave = Wave::Square;
  m.bass = {};
  const std::vector<float> tune = SynthesizeMusic(m);
  const std::size_t step = tune.size() / 4;
  auto at = [&](const std::vector<float>& v, std::size_t k) {
    return std::vector<float>(v.begin() + long(k * step), v.begin() + long((k + 1) * step));
  };
  EXPECT_EQ(at(tune, 0), at(tune, 2));
  EXPECT_EQ(at(tune, 1), std::vector<float>(step, 0.0f));
  EXPECT_NE(at(tune, 0), at(tune, 3));
  m.wave = Wave::Noise;
  const std::vector<float> noise = SynthesizeMusic(m);
  EXPECT_NE(at(noise, 0), at(noise, 2));
  EXPECT_EQ(noise, SynthesizeMusic(m));  // still reproducible
}

TEST(SoundBank, BadEntriesAreNamedAndSkipped) {
  AudioClips::Clear();
  auto doc = nlohmann::json::parse(R"({
    "effects": {
      "Good": {"wave": "sine", "frequency": 500, "attack": 0, "sustain": 0.1, "decay": 0},
      "BadWave": {"wave": "sqare"},
      "BadNumber": {"frequency": "high"},
      "OutOfRange": {"volume": 3},
      "Empty": {"attack": 0, "sustain": 0, "decay": 0}
    },
    "music": {"Song": {"melody": ["A4", "Q9"]}, "Fine": {"bass": ["A2"]}}
  })");
  auto problems = SoundBank::Load(doc, "sounds.json");
  std::vector<std::string> expect = {
      "sounds.json: effects.BadNumber.frequency: needs a number",
      "sounds.json: effects.BadWave.wave: unknown wave \"sqare\" (square, saw, sine, triangle, noise)",
      "sounds.json: effects.Empty: attack + sustain + decay must be above 0",
      "sounds.json: effects.OutOfRange.volume: out of range [0.000000, 1.000000]",
      "sounds.json: music.Song.melody[1]: not a note: \"Q9\"",
  };
  EXPECT_EQ(problems, expect);
  EXPECT_EQ(AudioClips::Names(), (std::vector<std::string>{"Fine", "Good"}));
  EXPECT_NEAR(AudioClips::Find("Good")->length(), 0.1f, 1e-3f);

  EXPECT_FALSE(SoundBank::Load(nlohmann::json::array(), "x.json").empty());
  EXPECT_FALSE(SoundBank::LoadFile("/nonexistent/sounds.json").empty());
}

uint64_t Fnv(const void* data, std::size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* b = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

std::map<std::string, uint64_t> ClipHashes() {
  std::map<std::string, uint64_t> h;
  for (const std::string& n : AudioClips::Names()) {
    const std::vector<float>& s = AudioClips::Find(n)->samples();
    h[n] = Fnv(s.data(), s.size() * sizeof(float));
  }
  return h;
}

// The synthesiser is tuned for speed: the shipped bank's samples must stay
// the same bytes whatever it does inside (a change to content/sounds.json or
// to how a voice sounds updates the figure here). And a bank made a slice at
// a time, as a mixer makes it between frames, with a clip played (made whole)
// before its turn, holds the very samples of a bank made whole.
TEST(SoundBank, ClipsMadeInPiecesAreTheClipsMadeWhole) {
  const std::string file = std::string(CF_SOURCE_DIR) + "/content/sounds.json";
  AudioClips::Clear();
  ASSERT_TRUE(SoundBank::LoadFile(file).empty());
  const std::map<std::string, uint64_t> whole = ClipHashes();
  uint64_t bank = 1469598103934665603ull;
  for (const auto& [name, h] : whole) bank = Fnv(&h, sizeof h, bank);
  EXPECT_EQ(bank, 0x0a51b6560f19fd8bull) << "the shipped bank's samples changed";

  for (std::size_t budget : {std::size_t(1), std::size_t(777), AudioClips::kMakeBudgetPerFrame}) {
    SCOPED_TRACE(budget);
    AudioClips::Clear();
    ASSERT_TRUE(SoundBank::LoadFile(file).empty());
    int slices = 0;
    bool done = false;
    while (!done && slices < 2000000) {
      done = AudioClips::MakeSome(budget);
      if (++slices == 3) AudioClips::Find("Menu")->samples();  // played before its turn
    }
    ASSERT_TRUE(done);
    EXPECT_GT(slices, 3);
    for (const std::string& n : AudioClips::Names()) EXPECT_TRUE(AudioClips::Find(n)->samplesMade()) << n;
    EXPECT_EQ(ClipHashes(), whole);
  }
}

TEST(SoundBank, ShippedBankHasEveryEffectAndTrack) {
  AudioClips::Clear();
  auto problems = SoundBank::LoadFile(std::string(CF_SOURCE_DIR) + "/content/sounds.json");
  EXPECT_TRUE(problems.empty()) << problems.front();
  std::vector<std::string> names = {"ClickButton",  "Victory",     "Lose",        "AttackRange", "AttackMelee",
                                    "NewCharacter", "CollectCoin", "Death",       "NewSoldier",  "Jump",
                                    "Ready",        "Fight",       "KeyAndChest", "bossWarning", "Menu",
                                    "Run1",         "Run2",        "Battle"};
  for (int i = 1; i <= 9; ++i) {
    names.push_back("SpawnLv" + std::to_string(i));
    names.push_back("SpawnRangeLv" + std::to_string(i));
  }
  for (const auto& n : names) {
    auto c = AudioClips::Find(n);
    ASSERT_TRUE(c) << n;
    EXPECT_GT(c->length(), 0.05f) << n;
  }
}

}  // namespace
}  // namespace cf
