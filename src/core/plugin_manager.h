// PluginManager (stand-in): the start-up services' entry points as the
// start-up sequence calls them. The real manager (app-open ads, consent,
// remote switches) belongs to the services layer; until it lands this one
// keeps the order of the sequence: InitAll starts nothing outside the game,
// and the first-open flow reports done after `firstOpenSeconds` of game
// time (the next frame by default; the real flow waits for the consent
// answer, the remote switches and an app-open ad).
#pragma once

#include "core/singleton.h"
#include "platform/coroutine.h"

namespace cf {

class PluginManager : public Singleton<PluginManager> {
 public:
  bool isInitAll = false;
  bool isFirstOpen_Done = false;
  float firstOpenSeconds = 0;

  void InitAll();
  void FirstOpen();

 private:
  Coroutine IEFirstOpen();
};

}  // namespace cf
