#include "runner/soldier_spares.h"

#include "platform/world.h"

namespace cf {

void SoldierSpares::Prepare(const TemplateRef& tmpl, Transform* owner, int target, int perFrame) {
  if (gaveUp_ || tmpl.empty() || !owner || target <= 0) return;
  if (tmpl_ != tmpl) {
    // Spares of another template would not be what the gate asks for.
    for (World::StagedTree& s : stock_)
      if (!s.objects.empty() && s.objects.front()) Destroy(s.objects.front().get());
    stock_.clear();
    tmpl_ = tmpl;
  }
  if (int(stock_.size()) >= target) return;
  World& w = World::Current();
  if (w.staging()) return;  // never nested: the outer scope would swallow these components
  if (!holder_) {
    GameObject* h = GameObject::Create("SoldierSpares", owner);
    h->SetActive(false);  // nothing below it wakes until it is taken out
    holder_ = h;
  }
  for (int n = 0; n < perFrame && int(stock_.size()) < target; ++n) {
    World::StagedTree s;
    GameObject* go = nullptr;
    {
      StagingScope scope(w, s);
      go = Templates::Instantiate(tmpl, holder_->transform());
    }
    if (!go) return;  // Instantiate logged why; the gates build their own
    // A builder that also made something elsewhere builds fresh every time.
    if (!s.WhollyUnder(go)) {
      s.DestroyAll();
      gaveUp_ = true;
      return;
    }
    stock_.push_back(std::move(s));
  }
}

GameObject* SoldierSpares::Take(const TemplateRef& tmpl, Transform* parent) {
  if (tmpl != tmpl_) return nullptr;
  return World::Current().AdoptNewestWaiting(stock_, holder_.get(), parent);
}

}  // namespace cf
