// PluginManager (stand-in): the start-up services' entry points as the
// start-up sequence calls them. The real manager (app-open ads, consent,
// remote switches) belongs to the services layer; until it lands this one
// keeps the order of the sequence: InitAll starts nothing outside the game,
// and the first-open flow reports done on the next frame.
#pragma once

#include "core/singleton.h"
#include "platform/coroutine.h"

namespace cf {

class PluginManager : public Singleton<PluginManager> {
 public:
  bool isInitAll = false;
  bool isFirstOpen_Done = false;

  void InitAll();
  void FirstOpen();

 private:
  Coroutine IEFirstOpen();
};

}  // namespace cf
