#include "runner/crowd_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "combat/soldier_base.h"
#include "runner/player.h"

namespace cf {

namespace {

static_assert(std::is_trivially_copyable_v<Ref<SoldierBase>> && sizeof(Ref<SoldierBase>) == sizeof(ObjectId) &&
                  sizeof(ObjectId) == sizeof(uint64_t),
              "the list is compared and searched as bytes");

// The entries holding `id`, first and past-the-last, or n and n; entries
// are read as whole words, the loop the proven path spends its time in.
std::pair<std::size_t, std::size_t> Span(const std::vector<Ref<SoldierBase>>& list, ObjectId id) {
  uint64_t key;
  std::memcpy(&key, &id, sizeof key);
  const auto* bytes = reinterpret_cast<const unsigned char*>(list.data());
  const std::size_t n = list.size();
  std::size_t first = n, last = n;
  for (std::size_t i = 0; i < n; ++i) {
    uint64_t v;
    std::memcpy(&v, bytes + i * sizeof v, sizeof v);
    if (v == key) {
      if (first == n) first = i;
      last = i + 1;
    }
  }
  return {first, last};
}

// True when the proof answered; the list is then what the full pass would
// have left, and the proof holds for it.
bool RemoveProven(Player& p, SoldierBase& s) {
  Player::CrowdListProof& proof = p.crowdListProof;
  if (!proof.valid) return false;
  proof.valid = false;  // earned again below, or by the full pass
  Transform* box = p.containerArmy.get();
  if (!box || !(box->id() == proof.container) || box->childMoves() != proof.moves) return false;
  auto& list = p.baseSoldiers;
  const std::size_t n = list.size();
  if (n != proof.list.size() || (n > 0 && std::memcmp(list.data(), proof.list.data(), n * sizeof(ObjectId)) != 0))
    return false;
  const ObjectId dying = s.id();
  const auto [first, last] = Span(list, dying);
  const bool listed = first < n;
  const bool left = listed && s.transform()->parent() != box;
  if (box->children().size() != proof.children - (left ? 1 : 0)) return false;
  if (listed) {
    if (last == first + 1)
      list.erase(list.begin() + std::ptrdiff_t(first));
    else
      std::erase_if(list, [dying](const Ref<SoldierBase>& r) { return r.id() == dying; });
    proof.list.assign(list.begin(), list.end());
  }
  proof.children = box->children().size();
  proof.valid = true;
  return true;
}

}  // namespace

void RemoveFromCrowd(Player& p, SoldierBase& s) {
  if (RemoveProven(p, s)) return;
  auto& list = p.baseSoldiers;
  Transform* box = p.containerArmy.get();
  bool provable = box != nullptr;
  std::size_t kept = 0;
  bool sorted = true;
  float lastX = 0;
  // One pass drops the dying one and any emptied entry and checks the order
  // of the rest, reading each soldier once.
  for (std::size_t i = 0; i < list.size(); ++i) {
    SoldierBase* o = list[i].get();
    if (!o || o == &s) continue;
    const float x = o->transform()->localPosition().x;
    // The order test the sort's own check makes: a later soldier left of an earlier one.
    if (kept > 0 && x < lastX) sorted = false;
    if (o->transform()->parent() != box || x != x) provable = false;
    lastX = x;
    if (kept != i) list[kept] = list[i];
    ++kept;
  }
  list.resize(kept);
  if (!sorted) {
    p.SortBaseSoldiersX();  // a broken order is mended by the crowd's own sort
    return;
  }
  if (!provable) return;
  Player::CrowdListProof& proof = p.crowdListProof;
  proof.list.assign(list.begin(), list.end());
  proof.container = box->id();
  proof.moves = box->childMoves();
  proof.children = box->children().size();
  proof.valid = true;
}

}  // namespace cf
