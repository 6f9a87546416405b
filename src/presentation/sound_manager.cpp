/*
 * Plays the game's sounds through voices and builds those voices from a JSON table. LoadSoundTable
 * reads and checks the table, and CreateSoundManager gives each track list and effect its own
 * SoundObject. From then on a cue on the World's event bus reaches PlayEffect or PlayMusic, which
 * calls PlaySound on the matching voice; PlanSound works out the loudness and Apply hands the
 * result to the AudioSource. Voices that have started a sound gather in the manager's listSound,
 * which the pause, resume, enable and disable calls walk through.
 */
#include "presentation/sound_manager.h"

#include <algorithm>

#include "core/game_events.h"
#include "core/level_record.h"
#include "core/timer.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/world.h"

namespace cf {

// ---- SoundObject -----------------------------------------------------------

void SoundObject::Awake() {
  // An AudioSource already on the object is reused, so one set up beforehand keeps its settings
  // until Apply overwrites them.
  audioSource = GetComponent<AudioSource>();
  if (!audioSource) audioSource = gameObject()->AddComponent<AudioSource>();
}

// Sets the voice up but does not start it; PlaySound does that. When the source or the clip is
// missing it returns before changing anything, so clip() and plan() still describe the last
// request that succeeded.
bool SoundObject::Apply(const Data_Sound& d, const SoundPlan& plan) {
  AudioSource* src = audioSource.get();
  AudioClipPtr c = AudioClips::Find(d.clip);
  if (!src || !c) {
    if (!c) Log::Warning("SoundObject '" + gameObject()->name + "': no clip named " + d.clip);
    return false;
  }
  clip_ = d.clip;
  plan_ = plan;
  // With the same clip the source is not stopped here, so a new volume or pitch is set on it
  // without a stop.
  if (src->clip != c) src->Stop();  // a new clip replaces whatever the voice played
  src->clip = c;
  src->volume = plan.volume;
  src->pitch = plan.pitch;
  src->loop = plan.loop;
  return true;
}

void SoundObject::Start() {
  // The random pick is made once, here, and not again for each play.
  if (playRandom && !listDataSound.empty()) id = Random::Range(0, int(listDataSound.size()));
  LevelRecord& rec = LevelRecord::Current();
  if (id >= 0 && id < int(listDataSound.size()) && !listDataSound[id].clip.empty() && rec.available()) {
    // Preloaded at the sound volume even for a loop: the first PlaySound sets the real one.
    Data_Sound d = listDataSound[id];
    // The copy has isLoop false, so PlanSound uses the sound volume and the 0 passed as music
    // volume is not used. The next line puts the real looping flag back.
    SoundPlan p = PlanSound(Data_Sound{d.clip, d.volume, d.delay, d.pitch, false}, -1, 0, rec.volumeSound());
    p.loop = d.isLoop;
    Apply(d, p);
  }
  if (!playOnAwake) return;
  // The default delay of -1 plays at once. With a delay, id is read when the timer fires, so a
  // change made meanwhile counts, and the Ref test covers a voice destroyed before then.
  if (delay > 0)
    Timer::Schedule(this, delay, [self = Ref<SoundObject>(this)] {
      if (self) self->PlaySound(self->id, -1);
    });
  else
    PlaySound(id, -1);
}

// A bad index, an empty clip name or an unavailable record leaves the voice as it was. A negative
// pitch means the description's own.
void SoundObject::PlaySound(int index, float pitch) {
  if (index < 0 || index >= int(listDataSound.size())) return;
  const Data_Sound& d = listDataSound[index];
  LevelRecord& rec = LevelRecord::Current();
  if (d.clip.empty() || !rec.available()) return;
  SoundPlan plan = PlanSound(d, pitch, rec.volumeMusic(), rec.volumeSound());
  // When the plan says not to start, Apply has still set the new volume, so a request at volume 0
  // quiets the same clip if it is already running.
  if (!Apply(d, plan) || !plan.start) return;
  audioSource->PlayDelayed(plan.delay);
  // The voice joins the list at its first real start, and the search keeps it from being listed
  // twice.
  if (SoundManager* m = SoundManager::instanceOrNull()) {
    auto& list = m->listSound;
    if (std::find(list.begin(), list.end(), Ref<SoundObject>(this)) == list.end()) list.push_back(this);
  }
}

// A voice still waiting out its delay, or turned down to 0.01 or less, does not count as playing.
bool SoundObject::playing() const {
  AudioSource* src = audioSource.get();
  return src && src->isActiveAndEnabled() && src->isPlaying() && src->pendingDelay() <= 0 && src->volume > 0.01f;
}

void SoundObject::Pause() {
  if (audioSource) audioSource->Pause();
}
void SoundObject::UnPause() {
  if (audioSource) audioSource->UnPause();
}
void SoundObject::Enable() {
  if (audioSource) audioSource->SetEnabled(true);
}
void SoundObject::Disable() {
  if (audioSource) audioSource->SetEnabled(false);
}

// ---- SoundManager ------------------------------------------------------------

void SoundManager::ReloadMusic() {
  if (!musicPlayer || dataMusic.clip.empty() || !LevelRecord::Current().available()) return;
  // The list is replaced by this one description so that index 0 is the manager's music.
  // CreateSoundManager leaves the list empty, so the player has nothing to play before this call.
  musicPlayer->listDataSound = {dataMusic};
  musicPlayer->listDataSound[0].isLoop = true;  // the manager's music follows the music volume
  musicPlayer->PlaySound(0, -1);
}

void SoundManager::ReloadListAllSound() {
  // Going from the end means an erase shifts only entries already checked.
  for (int i = int(listSound.size()) - 1; i >= 0; --i)
    if (!listSound[i]) listSound.erase(listSound.begin() + i);
}

// Reaches the voices that have started at least once, plus the music player, which may not be in
// the list yet. The null tests skip voices destroyed since they were listed.
void SoundManager::PauseAllSound() {
  for (auto& s : listSound)
    if (s) s->Pause();
  if (musicPlayer) musicPlayer->Pause();
}
void SoundManager::UnPauseAllSound() {
  for (auto& s : listSound)
    if (s) s->UnPause();
  if (musicPlayer) musicPlayer->UnPause();
}
void SoundManager::EnableAllSound() {
  for (auto& s : listSound)
    if (s) s->Enable();
  if (musicPlayer) musicPlayer->Enable();
}
void SoundManager::DisableAllSound() {
  for (auto& s : listSound)
    if (s) s->Disable();
  if (musicPlayer) musicPlayer->Disable();
}

void SoundManager::PlayEffect(SoundEffect e) {
  SoundManager* m = instanceOrNull();
  if (!m) return;
  if (SoundObject* v = m->soundEffects[int(e)].get()) v->PlaySound(0, -1);
}

void SoundManager::PlayMusic(BGMusic t) {
  SoundManager* m = instanceOrNull();
  // The track number is the index into the background voice's list, so that list must stay in
  // BGMusic order.
  if (m && m->bgMusic) m->bgMusic->PlaySound(int(t), -1);
}

void SoundManager::Awake() {
  // Leaving here before the subscriptions keeps a manager that SingletonAwake turns down from
  // answering the cues as well.
  if (!SingletonAwake()) return;
  EventBus& bus = World::Current().events();
  bus.Subscribe<SoundCue>(this, [](const SoundCue& c) { PlayEffect(c.effect); });
  bus.Subscribe<MusicCue>(this, [](const MusicCue& c) { PlayMusic(c.track); });
}

void SoundManager::ReloadMusicIfAny() {
  if (SoundManager* m = instanceOrNull()) m->ReloadMusic();
}

void SoundManager::PauseVoice() {
  if (SoundManager* m = instanceOrNull())
    if (SoundObject* bg = m->bgMusic.get()) bg->Pause();
}

bool SoundManager::IsVoicePlaying() {
  if (SoundManager* m = instanceOrNull())
    if (SoundObject* bg = m->bgMusic.get()) return bg->playing();
  return false;
}

float SoundManager::ClipLength(SoundEffect e) {
  if (SoundManager* m = instanceOrNull())
    if (SoundObject* so = m->soundEffects[std::size_t(e)].get(); so && !so->listDataSound.empty())
      if (AudioClipPtr clip = AudioClips::Find(so->listDataSound[0].clip)) return clip->length();
  return e == SoundEffect::Victory ? 2.0f : 0.5f;
}

// ---- the table -------------------------------------------------------------

namespace {

// Fills d field by field and stops at the first error. Absent optional keys keep the defaults of
// Data_Sound, while the fields read before an error stay set in d.
bool ParseDescription(const nlohmann::json& j, const std::string& path, ContentReport& r, Data_Sound& d) {
  if (!j.is_object()) return r.Fail(path, "needs an object"), false;
  auto clip = j.find("clip");
  if (clip == j.end() || !clip->is_string() || clip->get<std::string>().empty())
    return r.Fail(path + ".clip", "needs a clip name"), false;
  d.clip = clip->get<std::string>();
  double v;
  if (j.contains("volume")) {
    if (!ReadNumber(j, "volume", path, r, v)) return false;
    if (v < 0 || v > 1) return r.Fail(path + ".volume", "must lie in 0..1"), false;
    d.volume = float(v);
  }
  if (j.contains("delay")) {
    if (!ReadNumber(j, "delay", path, r, v)) return false;
    if (v < 0) return r.Fail(path + ".delay", "must not be negative"), false;
    d.delay = float(v);
  }
  if (j.contains("pitch")) {
    if (!ReadNumber(j, "pitch", path, r, v)) return false;
    if (v <= 0) return r.Fail(path + ".pitch", "must be above 0"), false;
    d.pitch = float(v);
  }
  if (auto loop = j.find("isLoop"); loop != j.end()) {
    if (!loop->is_boolean()) return r.Fail(path + ".isLoop", "needs true or false"), false;
    d.isLoop = loop->get<bool>();
  }
  return true;
}

}  // namespace

SoundTable ParseSoundTable(const nlohmann::json& j, ContentReport& r) {
  SoundTable t;
  auto effects = j.is_object() ? j.find("soundEffects") : j.end();
  if (effects == j.end() || !effects->is_object()) {
    r.Fail("soundEffects", "needs an object from effect name to its descriptions");
  } else {
    for (int i = 0; i < kSoundEffectCount; ++i) {
      std::string name = SoundEffectName(i);
      // A slot without a name has no key in the JSON, so it is not reported as missing and its
      // list stays empty.
      if (name.empty()) continue;
      auto e = effects->find(name);
      std::string path = "soundEffects." + name;
      if (e == effects->end()) {
        r.Fail(path, "is missing");
        continue;
      }
      if (!e->is_array()) {
        r.Fail(path, "needs a list of descriptions");
        continue;
      }
      for (std::size_t k = 0; k < e->size(); ++k) {
        Data_Sound d;
        // A faulty description is reported and left out, so the ones after it move up: if entry 0
        // fails, entry 1 becomes description 0, the one PlayEffect uses.
        if (ParseDescription((*e)[k], path + "[" + std::to_string(k) + "]", r, d)) t.effects[i].push_back(d);
      }
    }
    // The loop above looks only for known names, so a misspelt key is caught here.
    for (auto& [name, v] : effects->items()) {
      bool known = false;
      for (int i = 0; i < kSoundEffectCount && !known; ++i) known = SoundEffectName(i) == name;
      if (!known) r.Fail("soundEffects." + name, "is not an effect name");
    }
  }
  // The order must match BGMusic, because the position here becomes the index PlayMusic passes on.
  static const char* const kTracks[kBGMusicCount] = {"Menu", "Run1", "Run2", "Battle"};
  auto tracks = j.is_object() ? j.find("bgMusic") : j.end();
  if (tracks == j.end() || !tracks->is_object()) {
    r.Fail("bgMusic", "needs an object from track name to its description");
  } else {
    for (int i = 0; i < kBGMusicCount; ++i) {
      auto e = tracks->find(kTracks[i]);
      if (e == tracks->end()) {
        r.Fail(std::string("bgMusic.") + kTracks[i], "is missing");
        continue;
      }
      ParseDescription(*e, std::string("bgMusic.") + kTracks[i], r, t.tracks[i]);
    }
  }
  // The manager's own music is optional; without it the clip name stays empty and ReloadMusic does
  // nothing.
  if (j.is_object() && j.contains("dataMusic")) ParseDescription(j["dataMusic"], "dataMusic", r, t.dataMusic);
  return t;
}

SoundTable LoadSoundTable(const std::string& path, ContentReport& r) {
  if (r.file.empty()) r.file = "content/sounds.json";
  nlohmann::json j = ReadContentJson(path, r);
  return j.is_null() ? SoundTable{} : ParseSoundTable(j, r);
}

// Every effect slot gets a voice, even an unnamed one, so that the SoundEffect value can index the
// array directly. playOnAwake stays false, so the new voices wait for a request.
SoundManager* CreateSoundManager(const SoundTable& table) {
  World& w = World::Current();
  BuildScope scope(w);
  GameObject* root = GameObject::Create("SoundManager");
  auto* m = root->AddComponent<SoundManager>();
  m->dataMusic = table.dataMusic;
  GameObject* bg = GameObject::Create("BGMusic", root->transform());
  m->bgMusic = bg->AddComponent<SoundObject>();
  m->bgMusic->listDataSound.assign(table.tracks.begin(), table.tracks.end());
  m->musicPlayer = GameObject::Create("Music", root->transform())->AddComponent<SoundObject>();
  for (int i = 0; i < kSoundEffectCount; ++i) {
    std::string name = SoundEffectName(i);
    GameObject* go = GameObject::Create(name.empty() ? "Effect" + std::to_string(i) : name, root->transform());
    m->soundEffects[i] = go->AddComponent<SoundObject>();
    m->soundEffects[i]->listDataSound = table.effects[i];
  }
  return m;
}

}  // namespace cf
