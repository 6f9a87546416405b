#include "core/plugin_manager.h"

#include "services/max_manager.h"

#include "platform/log.h"

namespace cf {

void PluginManager::InitAll() {
  isInitAll = true;
  // Until the start-up services land, the advertisement manager is the one
  // outside service to start here.
  if (MaxManager* mm = MaxManager::instanceOrNull())
    mm->Init();
  else
    Log::Error("Lỗi PluginManager.InitAll: no MaxManager");
}

void PluginManager::FirstOpen() {
  if (isFirstOpen_Done) return;
  if (!gameObject()->activeInHierarchy()) {
    isFirstOpen_Done = true;
    return;
  }
  StartCoroutine(IEFirstOpen());
}

Coroutine PluginManager::IEFirstOpen() {
  if (firstOpenSeconds > 0)
    co_await Wait(firstOpenSeconds);
  else
    co_await NextFrame();
  isFirstOpen_Done = true;
  Log::Info("PluginManager.FirstOpen: done");
}

}  // namespace cf
