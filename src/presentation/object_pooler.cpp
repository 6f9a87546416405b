#include "presentation/object_pooler.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/time.h"

namespace cf {
namespace {
constexpr int kMaxPoolSize = 1000;

const Pool* FindPool(const std::vector<Pool>& pools, std::string_view tag) {
  for (const Pool& p : pools)
    if (p.tag == tag) return &p;
  return nullptr;
}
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
  if (go) {
    go->SetActive(false);
    ++copies_[p.tag];
  }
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

void PoolReturn::operator()() const {
  if (copy_ && pooler_) pooler_->dictionaryPool[tag_].push_back(copy_);
}

GameObject* ObjectPooler::SpawnFromPool(std::string_view tag, Vec3 position, Vec3 eulerAngles, float timeEnqueue) {
  auto it = dictionaryPool.find(tag);
  if (it == dictionaryPool.end()) {
    Log::Error(std::string(tag) + "not excist !");
    return nullptr;
  }
  auto& q = it->second;
  if (q.empty()) {
    burstFrame_ = Time::frameCount();
    if (GameObject* go = TakeSpare(tag)) q.push_back(go);
  }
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
  if (auto* hook = go->GetComponent<IObjectPooler>()) hook->OnSpawnObject(PoolReturn(go, this, tag), timeEnqueue);
  return go;
}

void ObjectPooler::Expect(std::string_view tag, int count) {
  if (!FindPool(pools, tag)) return;  // SpawnFromPool logs the unknown tag when it is asked
  Spares& s = spares_[std::string(tag)];
  const int want = std::clamp(count, 0, kMaxPoolSize);
  // A need is raised by a busy frame (the armies picking their targets, a
  // gate's newcomers), and the frame after it is as busy: staging waits.
  if (want > s.want) s.from = Time::frameCount() + kSettleFrames;
  s.want = want;
  if (!s.gaveUp && Have(tag) + int(s.stock.size()) < want) unmet_ = true;
}

int ObjectPooler::Have(std::string_view tag) const {
  const auto made = copies_.find(tag);
  return made == copies_.end() ? 0 : made->second;
}

void ObjectPooler::Update() {
  // A frame that met a dry queue is not a quiet one, nor is the next: the
  // burst may have come after this Update, and its newcomers start then.
  // Most frames of a scene have no need left to meet: they stop here.
  if (!unmet_ || (burstFrame_ != UINT64_MAX && burstFrame_ + 1 >= Time::frameCount())) return;
  int budget = kSparesPerFrame;
  bool left = false;
  for (auto& [tag, s] : spares_) {
    if (s.gaveUp) continue;
    // Copies already out come back in time for most needs (a volley's shots
    // land before the next), and spares beyond the need would only be
    // built and kept for nothing. Taking a spare moves it from one count to
    // the other, so a met need stays met until Expect raises it.
    const int have = Have(tag);
    if (have + int(s.stock.size()) >= s.want) continue;
    const Pool* p = FindPool(pools, tag);
    if (s.from > Time::frameCount() || !p || budget == 0) {
      left = left || p;
      continue;
    }
    while (budget > 0 && have + int(s.stock.size()) < s.want) {
      if (!StageSpare(*p, s)) break;
      --budget;
    }
    left = left || (!s.gaveUp && have + int(s.stock.size()) < s.want);
  }
  unmet_ = left;
}

bool ObjectPooler::StageSpare(const Pool& p, Spares& s) {
  World& w = World::Current();
  if (w.staging()) return false;  // never nested: the outer scope would swallow these components
  if (!holder_) {
    GameObject* h = GameObject::Create("PoolSpares", transform());
    h->SetActive(false);  // nothing below it wakes until it is taken out
    holder_ = h;
  }
  World::StagedTree tree;
  GameObject* go = nullptr;
  {
    StagingScope scope(w, tree);
    go = Templates::Instantiate(p.template_, holder_->transform());
  }
  if (!go) {
    s.gaveUp = true;  // Instantiate logged why; the dry queue builds (and logs) as before
    return false;
  }
  if (!tree.WhollyUnder(go)) {
    Log::Error("ObjectPooler: the template " + p.template_.name + " of " + p.tag +
               " builds outside its own tree; its copies are built when asked for");
    tree.DestroyAll();
    s.gaveUp = true;
    return false;
  }
  s.stock.push_back(std::move(tree));
  return true;
}

GameObject* ObjectPooler::TakeSpare(std::string_view tag) {
  auto it = spares_.find(tag);
  if (it == spares_.end()) return nullptr;
  // Adopted at the top level and switched off, just as MakeCopy leaves a fresh one.
  GameObject* go = World::Current().AdoptNewestWaiting(it->second.stock, holder_.get(), nullptr);
  if (!go) return nullptr;
  auto made = copies_.find(tag);
  if (made == copies_.end()) made = copies_.emplace(std::string(tag), 0).first;
  ++made->second;
  go->SetActive(false);
  return go;
}

std::size_t ObjectPooler::spareCount(std::string_view tag) const {
  auto it = spares_.find(tag);
  return it == spares_.end() ? 0 : it->second.stock.size();
}

std::size_t ObjectPooler::idleCount(const std::string& tag) const {
  auto it = dictionaryPool.find(tag);
  return it == dictionaryPool.end() ? 0 : it->second.size();
}

}  // namespace cf
