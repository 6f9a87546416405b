#include "presentation/object_pooler.h"

#include "platform/log.h"

namespace cf {
namespace {
constexpr int kMaxPoolSize = 1000;
}  // namespace

std::vector<Pool> ParsePoolTable(const nlohmann::json& j, ContentReport& r) {
  std::vector<Pool> out;
  if (!j.is_object() || !j.contains("pools") || !j["pools"].is_array()) {
    r.Fail("pools", "needs a list of pool entries");
    return out;
  }
  std::map<std::string, std::size_t> seen;
  const auto& list = j["pools"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string path = "pools[" + std::to_string(i) + "]";
    const auto& e = list[i];
    if (!e.is_object()) {
      r.Fail(path, "needs an object");
      continue;
    }
    Pool p;
    auto tag = e.find("tag");
    auto tmpl = e.find("template");
    if (tag == e.end() || !tag->is_string() || tag->get<std::string>().empty()) {
      r.Fail(path + ".tag", "needs a non-empty text");
      continue;
    }
    if (tmpl == e.end() || !tmpl->is_string() || tmpl->get<std::string>().empty()) {
      r.Fail(path + ".template", "needs a template name");
      continue;
    }
    if (!ReadInt(e, "size", path, r, p.size)) continue;
    if (p.size < 0 || p.size > kMaxPoolSize) {
      r.Fail(path + ".size", "must be 0 to " + std::to_string(kMaxPoolSize) + " (every object is built at start-up)");
      continue;
    }
    p.tag = tag->get<std::string>();
    p.template_ = TemplateRef{tmpl->get<std::string>()};
    if (auto it = seen.find(p.tag); it != seen.end()) {
      r.Fail(path + ".tag", "repeats the tag of pools[" + std::to_string(it->second) + "]");
      continue;
    }
    seen[p.tag] = i;
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<Pool> LoadPoolTable(const std::string& path, ContentReport& r) {
  if (r.file.empty()) r.file = "content/pools.json";
  nlohmann::json j = ReadContentJson(path, r);
  return j.is_null() ? std::vector<Pool>{} : ParsePoolTable(j, r);
}

GameObject* ObjectPooler::MakeCopy(const Pool& p) {
  GameObject* go = Templates::Instantiate(p.template_);
  if (go) go->SetActive(false);
  return go;
}

void ObjectPooler::Awake() {
  if (!SingletonAwake()) return;
  for (const Pool& p : pools) {
    if (dictionaryPool.count(p.tag)) {
      Log::Error("ObjectPooler: the tag " + p.tag + " is listed twice; the second entry is ignored");
      continue;
    }
    auto& q = dictionaryPool[p.tag];
    for (int i = 0; i < p.size; ++i)
      if (GameObject* go = MakeCopy(p)) q.push_back(go);
  }
}

GameObject* ObjectPooler::SpawnFromPool(const std::string& tag, Vec3 position, Vec3 eulerAngles, float timeEnqueue) {
  auto it = dictionaryPool.find(tag);
  if (it == dictionaryPool.end()) {
    Log::Error(tag + "not excist !");
    return nullptr;
  }
  auto& q = it->second;
  if (q.empty()) {
    for (const Pool& p : pools)
      if (p.tag == tag)
        if (GameObject* go = MakeCopy(p)) q.push_back(go);
    if (q.empty()) return nullptr;  // the template could not be built (logged by Instantiate)
  }
  GameObject* go = q.front().get();
  q.pop_front();
  if (!go) return nullptr;
  go->transform()->SetEulerAngles(eulerAngles);
  go->transform()->SetPosition(position);
  go->SetActive(true);
  if (auto* hook = go->GetComponent<IObjectPooler>()) {
    Ref<GameObject> self(go);
    Ref<ObjectPooler> pooler(this);
    std::string key = tag;
    hook->OnSpawnObject(
        [self, pooler, key] {
          if (self && pooler) pooler->dictionaryPool[key].push_back(self);
        },
        timeEnqueue);
  }
  return go;
}

std::size_t ObjectPooler::idleCount(const std::string& tag) const {
  auto it = dictionaryPool.find(tag);
  return it == dictionaryPool.end() ? 0 : it->second.size();
}

}  // namespace cf
