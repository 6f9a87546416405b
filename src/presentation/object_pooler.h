// ObjectPooler: the tag-keyed pool every normal-mode effect and projectile
// goes through ("Merge", "Hit_1", "Range_Lv3", "DieOnRoad" ...).
//
// At creation each entry of `pools` makes `size` inactive copies of its
// template. SpawnFromPool hands out the next idle copy (growing the queue by
// one copy per matching entry when it is empty), places and activates it and
// calls the IObjectPooler hook of the object with a callback that puts it
// back. Whether it ever comes back is the object's business: effects spawned
// with a time of 0 stay out for good, so those pools only grow within a
// scene. The entries come from content/pools.json unless a test sets them.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/content_report.h"
#include "core/singleton.h"
#include "platform/scene.h"

namespace cf {

// Carried by every object ObjectPooler spawns.
class IObjectPooler {
 public:
  virtual ~IObjectPooler() = default;
  virtual void OnSpawnObject(std::function<void()> OnComplete, float timeEnqueue) = 0;
};

struct Pool {
  std::string tag;
  TemplateRef template_;
  int size = 0;
};

std::vector<Pool> ParsePoolTable(const nlohmann::json& j, ContentReport& report);
std::vector<Pool> LoadPoolTable(const std::string& path, ContentReport& report);

class ObjectPooler : public Singleton<ObjectPooler> {
 public:
  std::vector<Pool> pools;
  std::map<std::string, std::deque<Ref<GameObject>>, std::less<>> dictionaryPool;

  void Awake() override;
  GameObject* SpawnFromPool(const std::string& tag, Vec3 position, Vec3 eulerAngles, float timeEnqueue);

  // Idle copies waiting under `tag` (tests and the debug print read it).
  std::size_t idleCount(const std::string& tag) const;

 private:
  GameObject* MakeCopy(const Pool& p);
};

}  // namespace cf
