// The small popups of the main scene's corner: settings (music and sound
// switches), the one-time rating request, the no-internet notice and the
// development-only debug panel.
//
// Settings: a switch writes 0 or 80 into the record and the mixer follows at
// once: music restarts its track at the new volume, and turning effects off
// silences the effects still sounding. The record keeps the volumes.
//
// Rating: asked once; any answer writes starRate, so the popup never comes
// back. Five stars open the store page from content/settings.json through the
// platform (a new tab on the web, the desktop's opener on Linux).
//
// No internet: closes only on an OK pressed while the platform reports a
// connection; the platform's answer comes from the browser's online state on
// the web and from the network interfaces and the last request's outcome on
// the desktop.
//
// Debug panel: only when the game runs as a development build or with --dev
// and the cheat flag is set; a release run never registers it, so no path
// (the level label, a script, the host) can open it. "Save replay" hands the
// play recorded so far to the platform: a download on the web page, a file
// in the state folder on the desktop, whose path the panel then shows.
#pragma once

#include <string>

#include "core/popup_base.h"

namespace cf {

class Text;
class Toggle;
class InputField;

// The debug panel set the HUD's level label (for recordings).
struct LevelLabelEdited {
  std::string text;
};

class PopupSetting : public PopupBase {
 public:
  static constexpr int kOnVolume = 80;

  Ref<GameObject> obj_MusicOn, obj_MusicOff, obj_SoundOn, obj_SoundOff;

  void OnEnable() override;
  void Close() override;
  void UpdateToggle();
  void Btn_Music();
  void Btn_Sound();
  // 80 when off, 0 otherwise.
  static int Toggled(int volume) { return volume <= 0 ? kOnVolume : 0; }
};

class PopupRateGame : public PopupBase {
 public:
  void Show() override;
  void Close() override;
  void Btn_5Stars();
  void Btn_Below5Stars();
  void Btn_Close();
  // The store page of this app for the platform in use.
  static std::string StorePageUrl();
};

class PopupNoInternet : public PopupBase {
 public:
  void Show() override;
  void Btn_Ok();
};

class PopupCheat : public PopupBase {
 public:
  static constexpr int kCheatGold = 999999999;
  static constexpr int kCheatBricks = 100;

  Ref<InputField> inputLevel, inputLevelText, inputLevelText1, inputLevelMelee, inputLevelRange;
  Ref<Text> txt_currentlevel, txt_replay;
  Ref<Toggle> toggle_HideUIGameplay, toggle_CheatGold, toggle_NoBanner, toggle_NoInter, toggle_NoReward;

  void Show() override;
  void Close() override;
  void GoToLevel();
  void Edit();
  void Btn_GoTolevel();
  void Btn_SpawnMelee();
  void Btn_SpawnRange();
  void Btn_CheatBrick();
  // Saves the replay recorded so far; returns where it went ("" = nothing saved).
  std::string Btn_SaveReplay();
  static constexpr const char* kReplayFileName = "crowdforge.replay";

  void Reload_HideUIGameplay();
  void Reload_CheatGold();
  void Reload_NoBanner();
  void Reload_NoInter();
  void Reload_NoReward();

  // Whether this run may have the debug panel at all (development run).
  static bool Allowed();
};

class GameRegistry;
// Registers the side popups of the main scene; the debug panel only in a
// development run.
void RegisterSidePopups(GameRegistry& r);

}  // namespace cf
