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
//
// A dry queue used to build its copy in the frame that asked, and a volley
// of a hundred archers asks a hundred times in one frame. Code that knows a
// burst is coming (the battle's line-up, the road's crowd) says so with
// Expect, and the pool stages spare trees a few per frame ahead of it, under
// an inactive holder (World::BeginStaging, as the road's soldier spares do).
// A dry queue then adopts a spare, which joins the world exactly as a copy
// built in that frame would (same object order, serials, wake order), and
// builds fresh only when none is left.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/content_report.h"
#include "core/singleton.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace cf {

class ObjectPooler;

// The callback a spawned copy gets: calling it puts the copy back at the end
// of its tag's queue (if both still exist). A plain value rather than a
// std::function, so the hook can keep it in a timer without the heap: a
// volley hands out a hundred in a frame.
class PoolReturn {
 public:
  PoolReturn() = default;
  PoolReturn(GameObject* copy, ObjectPooler* pooler, std::string_view tag) : copy_(copy), pooler_(pooler), tag_(tag) {}
  explicit operator bool() const { return bool(pooler_.id()); }
  void operator()() const;

 private:
  Ref<GameObject> copy_;
  Ref<ObjectPooler> pooler_;
  std::string tag_;
};

// Carried by every object ObjectPooler spawns.
class IObjectPooler {
 public:
  virtual ~IObjectPooler() = default;
  virtual void OnSpawnObject(PoolReturn OnComplete, float timeEnqueue) = 0;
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
  GameObject* SpawnFromPool(std::string_view tag, Vec3 position, Vec3 eulerAngles, float timeEnqueue);

  // Up to `count` copies of `tag` may be asked for in one frame soon: spares
  // are staged, kSparesPerFrame a frame in frames clear of a dry queue, from
  // the second frame after a raised need, until the copies made so far and
  // the spares cover it. A later call replaces the earlier need.
  void Expect(std::string_view tag, int count);
  void Update() override;

  // Idle copies waiting under `tag` (tests and the debug print read it).
  std::size_t idleCount(const std::string& tag) const;
  // Staged spares of `tag` not yet handed out.
  std::size_t spareCount(std::string_view tag) const;

  static constexpr int kSparesPerFrame = 8;
  static constexpr uint64_t kSettleFrames = 2;

 private:
  struct Spares {
    std::vector<World::StagedTree> stock;
    int want = 0;
    uint64_t from = 0;    // the first frame that may stage for it
    bool gaveUp = false;  // its builder reaches outside its tree: always fresh
  };
  GameObject* MakeCopy(const Pool& p);
  bool StageSpare(const Pool& p, Spares& s);
  GameObject* TakeSpare(std::string_view tag);
  int Have(std::string_view tag) const;

  std::map<std::string, Spares, std::less<>> spares_;
  std::map<std::string, int, std::less<>> copies_;  // copies made so far, out or idle, per tag
  Ref<GameObject> holder_;
  bool unmet_ = false;                // some need is not yet covered
  uint64_t burstFrame_ = UINT64_MAX;  // the last frame a dry queue was asked
};

}  // namespace cf
