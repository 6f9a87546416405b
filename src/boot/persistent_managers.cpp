/*
 * Creates each run-long manager on a game object of its own, unless one already exists, and marks
 * that object to survive scene changes.
 */
#include "boot/persistent_managers.h"

#include "core/data_manager.h"
#include "services/app_open_ads_manager.h"
#include "services/firebase_manager.h"
#include "services/max_manager.h"

namespace cf {
namespace {
// T must offer exists(), which is what makes a repeated call harmless.
template <class T>
void Ensure(const char* name) {
  if (T::exists()) return;
  GameObject* go = GameObject::Create(name);
  go->AddComponent<T>();
  DontDestroyOnLoad(go);
}
}  // namespace

void CreatePersistentManagers() {
  Ensure<DataManager>("DataManager");
  Ensure<FirebaseManager>("FirebaseManager");
  Ensure<MaxManager>("MaxManager");
  Ensure<AppOpenAdsManager>("AppOpenAdsManager");
}

}  // namespace cf
