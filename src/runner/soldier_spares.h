// SoldierSpares: level-1 melee soldiers built ahead of a gate's need.
//
// A +N gate used to build N soldier trees of about thirty objects each
// inside one physics contact, which made it the worst frame of a run. The
// road knows its biggest gate, so the crowd keeps that many trees built
// ahead, a few per quiet frame, inactive and staged (see World::BeginStaging),
// and a gate takes them ready-made. A taken tree joins the world as though
// it were built at that moment (World::AdoptStaged), so to everything that
// reads creation order a spare is a freshly built soldier; and a spare has
// never been active, so it carries no state from anywhere. When the stock
// runs out a gate builds the rest as before.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace cf {

class SoldierSpares {
 public:
  // Builds up to `perFrame` more of `tmpl`, up to `target` kept, under an
  // inactive holder made below `owner` on first use.
  void Prepare(const TemplateRef& tmpl, Transform* owner, int target, int perFrame);
  // A spare moved under `parent` as a fresh instance of the template it was
  // built from (`tmpl` must match), or nullptr when none is in stock.
  GameObject* Take(const TemplateRef& tmpl, Transform* parent);
  std::size_t count() const { return stock_.size(); }

 private:
  std::vector<World::StagedTree> stock_;
  TemplateRef tmpl_;
  Ref<GameObject> holder_;
  bool gaveUp_ = false;
};

}  // namespace cf
