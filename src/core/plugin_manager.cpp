#include "core/plugin_manager.h"

#include "platform/log.h"

namespace cf {

void PluginManager::InitAll() {
  isInitAll = true;
  Log::Info("PluginManager.InitAll: no outside services in this build");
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
