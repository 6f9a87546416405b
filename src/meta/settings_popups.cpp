/*
 * Runs the buttons of the settings, rating, no-internet and debug popups. A press usually changes
 * the shared save record or a GameManager flag first, then tells whatever reads it: the mixer, the
 * banner, the scene or the counters. Managers are looked up at the moment of use, and a missing
 * one just skips its step. The settings and rating popups also tell the ad code when they open and
 * close, and their changes are saved before PopupBase::Close runs.
 */
#include "meta/settings_popups.h"

#include <charconv>
#include <optional>

#include "arena/arena.h"
#include "combat/soldier_data.h"
#include "core/ad_service.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/game_events.h"
#include "core/game_manager.h"
#include "core/game_settings.h"
#include "core/scene_controller.h"
#include "level/level_manager.h"
#include "meta/meta_common.h"
#include "platform/device.h"
#include "platform/event_bus.h"
#include "platform/log.h"
#include "platform/replay_log.h"
#include "platform/ui.h"
#include "presentation/currency_counter.h"
#include "presentation/sound_manager.h"
#include "services/max_manager.h"

namespace cf {
namespace {

// The whole text as a whole number, or nothing ("12", "-3"; not "12a", "", "1.5").
std::optional<int> WholeNumber(const Ref<InputField>& field) {
  if (!field) return std::nullopt;
  const std::string& t = field->text();
  int v = 0;
  // from_chars stops at the first character it cannot use, so "12a" leaves end short of the text
  // and is refused. A number too large for int comes back as an error in ec. Leading spaces and a
  // plus sign are refused too.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return std::nullopt;
  return v;
}

bool IsOn(const Ref<Toggle>& t) { return t && t->isOn(); }
// Moves the switch without its change event, so filling in the panel is not taken for a press.
void SetOn(const Ref<Toggle>& t, bool on) {
  if (Toggle* x = t.get()) x->SetIsOnWithoutNotify(on);
}

// Effects that are still sounding fall silent at once when effects go off.
void SilenceEffects() {
  SoundManager* sm = SoundManager::instanceOrNull();
  if (!sm) return;
  // Looping sources keep their volume; only one-shot voices are muted.
  for (auto& voice : sm->soundEffects)
    if (SoundObject* v = voice.get())
      if (AudioSource* src = v->audioSource.get(); src && !src->loop) src->volume = 0;
}

void ReplayMusic() {
  // The track playing starts again through the mixer, which reads the new volume.
  SoundManager* sm = SoundManager::instanceOrNull();
  SoundObject* bg = sm ? sm->bgMusic.get() : nullptr;
  // Menu is the fallback when there is no music object or its clip is not in the list. The list
  // index is cast to BGMusic, so listDataSound has to stay in the order of that enum.
  int track = int(BGMusic::Menu);
  if (bg)
    for (std::size_t i = 0; i < bg->listDataSound.size(); ++i)
      if (!bg->clip().empty() && bg->listDataSound[i].clip == bg->clip()) track = int(i);
  Publish(MusicCue{BGMusic(track)});
  SoundManager::ReloadMusicIfAny();
}

}  // namespace

// --- settings ---------------------------------------------------------------

void PopupSetting::OnEnable() {
  UpdateToggle();
  meta::AdsForOpen();
}

void PopupSetting::Close() {
  meta::AdsForClose();
  // Written now rather than at the next pause: a player who switched the music
  // off and the app is killed must not hear it again on the next start.
  if (DataManager* dm = DataManager::instanceOrNull()) dm->SaveData();
  PopupBase::Close();
}

void PopupSetting::UpdateToggle() {
  GameSave* s = meta::Save();
  if (!s) return;
  // Each switch has two faces: at 80 the On object shows and Off is hidden, at 0 the reverse.
  meta::Show(obj_MusicOn, s->volumeMusic > 0);
  meta::Show(obj_MusicOff, s->volumeMusic == 0);
  meta::Show(obj_SoundOn, s->volumeSound > 0);
  meta::Show(obj_SoundOff, s->volumeSound == 0);
}

void PopupSetting::Btn_Music() {
  // The record changes before ReplayMusic because the restarted track takes its volume from it: 80
  // becomes 0, and 0 becomes 80.
  if (GameSave* s = meta::Save()) s->volumeMusic = Toggled(s->volumeMusic);
  ReplayMusic();
  UpdateToggle();
  meta::Click();
}

void PopupSetting::Btn_Sound() {
  GameSave* s = meta::Save();
  if (s) s->volumeSound = Toggled(s->volumeSound);
  // Needed only on the way down; going from 0 to 80 leaves the running voices as they are.
  if (s && s->volumeSound == 0) SilenceEffects();
  UpdateToggle();
  meta::Click();
}

// --- rating -----------------------------------------------------------------

std::string PopupRateGame::StorePageUrl() {
  const GameSettings& st = Settings();
  return st.isIOS ? st.IosStoreUrl() : st.AndroidStoreUrl();
}

void PopupRateGame::Show() {
  meta::AdsForOpen();
  PopupBase::Show();
}

void PopupRateGame::Close() {
  meta::AdsForClose();
  PopupBase::Close();
}

void PopupRateGame::Btn_5Stars() {
  Device::OpenURL(StorePageUrl());
  if (GameSave* s = meta::Save()) s->starRate = 5;
  if (DataManager* dm = DataManager::instanceOrNull()) dm->SaveData();
  Close();
}

void PopupRateGame::Btn_Below5Stars() {
  if (GameSave* s = meta::Save()) s->starRate = 0;
  if (DataManager* dm = DataManager::instanceOrNull()) dm->SaveData();
  Close();
}

// Leaving by the corner button counts as an answer too and is saved as a refusal.
void PopupRateGame::Btn_Close() { Btn_Below5Stars(); }

// --- no internet ------------------------------------------------------------

void PopupNoInternet::Show() { PopupBase::Show(); }

void PopupNoInternet::Btn_Ok() {
  // While offline the press does nothing but log, so the popup stays up and OK can be pressed
  // again.
  if (!Device::IsNetworkAvailable()) {
    Log::Info("PopupNoInternet: still no connection");
    return;
  }
  if (SceneController* sc = SceneController::instanceOrNull())
    if (Gold* g = sc->gold.get(); g && g->canvas) g->canvas->sortingOrder = SceneController::kCounterUnder;
  Close();
}

// --- debug panel ------------------------------------------------------------

bool PopupCheat::Allowed() { return Device::isDevelopment; }

void PopupCheat::Show() {
  PopupBase::Show();
  if (Text* t = txt_currentlevel.get()) {
    LevelManager* lm = LevelManager::instanceOrNull();
    Level* level = lm ? lm->currentLevel.get() : nullptr;
    t->text = level ? level->gameObject()->name : "no level";
  }
  GameManager* gm = GameManager::instanceOrNull();
  if (gm && gm->isCheat) {
    SetOn(toggle_HideUIGameplay, gm->isHideUI);
    // Starts off at each opening, while the other switches mirror their flags; left on, it would
    // set the gold again at the next close.
    SetOn(toggle_CheatGold, false);
    SetOn(toggle_NoBanner, gm->isRemoveBannerAds);
    SetOn(toggle_NoInter, gm->isRemoveInterAds);
    SetOn(toggle_NoReward, gm->isRemoveRewardAds);
  }
}

void PopupCheat::Close() {
  // The switches take effect here, on closing, and only when isCheat is set.
  PopupBase::Close();
  GameManager* gm = GameManager::instanceOrNull();
  if (!gm || !gm->isCheat) return;
  Reload_HideUIGameplay();
  Reload_CheatGold();
  Reload_NoBanner();
  Reload_NoInter();
  Reload_NoReward();
}

void PopupCheat::Reload_HideUIGameplay() {
  GameManager* gm = GameManager::instanceOrNull();
  if (!gm) return;
  gm->isHideUI = IsOn(toggle_HideUIGameplay);
  SceneController* sc = SceneController::instanceOrNull();
  // The flag is stored in whatever scene is open, but the two groups are faded only in the main
  // scene.
  if (!sc || Game().currentScene != Scene::Main) return;
  const float a = gm->isHideUI ? 0.0f : 1.0f;
  if (CanvasGroup* g = sc->cgForm.get()) g->alpha = a;
  if (CanvasGroup* g = sc->cgBlock.get()) g->alpha = a;
}

// The amount passed is a difference: with 500 gold it is 999,999,499, which brings the total to
// kCheatGold. With the switch off the gold is left alone.
void PopupCheat::Reload_CheatGold() {
  if (!IsOn(toggle_CheatGold)) return;
  GameSave* s = meta::Save();
  DataManager* dm = DataManager::instanceOrNull();
  if (!s || !dm) return;
  // Through the currency path so the counters and the record agree.
  dm->ChangeCurrency(Currency::Gold, kCheatGold - s->gold, "", false, true);
}

void PopupCheat::Reload_NoBanner() {
  if (GameManager* gm = GameManager::instanceOrNull()) gm->isRemoveBannerAds = IsOn(toggle_NoBanner);
  // Comes after the flag is written, so the reload sees the new choice.
  Game().ads().ReloadBanner();
}

void PopupCheat::Reload_NoInter() {
  if (GameManager* gm = GameManager::instanceOrNull()) gm->isRemoveInterAds = IsOn(toggle_NoInter);
}

void PopupCheat::Reload_NoReward() {
  if (GameManager* gm = GameManager::instanceOrNull()) gm->isRemoveRewardAds = IsOn(toggle_NoReward);
}

// Picks the level through gameManagerLevel and leaves the saved progress untouched, whereas
// Btn_GoTolevel rewrites the record.
void PopupCheat::GoToLevel() {
  std::optional<int> n = WholeNumber(inputLevel);
  if (!n) return;
  Game().gameManagerLevel = *n;
  Game().ChangeScene(Scene::Main);
}

void PopupCheat::Edit() {
  if (inputLevelText) Publish(LevelLabelEdited{"Level " + inputLevelText->text()});
  Close();
}

void PopupCheat::Btn_GoTolevel() {
  std::optional<int> n = WholeNumber(inputLevelText1);
  GameSave* s = meta::Save();
  if (!n || *n <= 0 || !s) return;
  // Both progress fields move together: typing 12 sets level and allLevelWin to 12.
  s->level = *n;
  s->allLevelWin = *n;
  Game().ChangeScene(Scene::Main);
}

void PopupCheat::Btn_SpawnMelee() {
  std::optional<int> n = WholeNumber(inputLevelMelee);
  // Accepts 1 up to the maxLevel of this soldier type; other input is dropped before the arena is
  // asked.
  if (!n || *n < 1 || *n > Soldiers().Of(SoldierType::Melee).maxLevel()) return;
  if (Arena* a = Arena::instanceOrNull())
    a->SpawnMeleeLv(*n);
  else
    Log::Warning("PopupCheat: no arena in this scene");
}

void PopupCheat::Btn_SpawnRange() {
  std::optional<int> n = WholeNumber(inputLevelRange);
  if (!n || *n < 1 || *n > Soldiers().Of(SoldierType::Range).maxLevel()) return;
  if (Arena* a = Arena::instanceOrNull())
    a->SpawnRangerLv(*n);
  else
    Log::Warning("PopupCheat: no arena in this scene");
}

void PopupCheat::Btn_CheatBrick() {
  if (DataManager* dm = DataManager::instanceOrNull())
    dm->ChangeCurrency(Currency::Brick, kCheatBricks, "", false, true);
}

// The returned path is empty both when nothing was recorded and when saving failed; the text on
// the panel tells the two apart.
std::string PopupCheat::Btn_SaveReplay() {
  const std::string text = ReplayLog::Text();
  std::string where;
  std::string say;
  if (text.empty()) {
    // The page always records; a desktop run only with --record.
    Log::Warning("PopupCheat: no replay is being recorded");
    say = "Nothing recorded (run with --record)";
  } else {
    where = Device::SaveTextFile(kReplayFileName, text);
    say = where.empty() ? "Could not save the replay" : "Replay: " + where;
    if (!where.empty()) Log::Info("PopupCheat: replay saved (" + where + ")");
  }
  if (Text* t = txt_replay.get()) t->text = say;
  return where;
}

}  // namespace cf
