// PopupHost: the popups of one scene, kept in a table by kind.
//
// Show<T>(args…) makes the popup of kind T once per scene from the template
// its feature registered (GameRegistry::Popup), centred on the scene's popup
// layer; later calls reuse that object. Each call raises it above the other
// popups, places the gold and brick counters over or under the popup layer
// as the kind asks, then calls T::Open(args…): a popup's own arguments go to
// its own Open. A kind nobody registered, or a scene without a popup layer,
// logs an error and shows nothing (nullptr).
//
// PrepareSpare<T>() builds the popup ahead of its first Show, in a quiet
// frame: the end-of-level popup is some fifty objects, built in a frame that
// also saves the game and pauses for an advert. The spare is staged under an
// inactive holder and Show adopts it as though it were built at that moment
// (World::AdoptStaged), so creation order, finders and Update order cannot
// tell it from a fresh build.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/popup_base.h"
#include "platform/world.h"

namespace cf {

class Canvas;

enum class CounterLayer { Unchanged, Over, Under };

namespace detail {
template <class T>
inline constexpr char kPopupKey = 0;
}  // namespace detail

class PopupHost {
 public:
  // Sorting orders of a counter put under / over the popup layer (10).
  static constexpr int kCounterUnder = 5;
  static constexpr int kCounterOver = 15;

  Ref<Canvas> layer;                      // the popup layer's canvas
  Ref<Canvas> goldCounter, brickCounter;  // the counters' own canvases, if the scene has them

  template <class T, class... A>
  T* Show(A&&... args) {
    T* p = static_cast<T*>(Raise(&detail::kPopupKey<T>, TypeName<T>()));
    if (p) p->Open(std::forward<A>(args)...);
    return p;
  }
  template <class T>
  void PrepareSpare() {
    PrepareSpare(&detail::kPopupKey<T>);
  }
  std::size_t spareCount() const { return spares_.size(); }
  // The popup of kind T if this scene made it.
  template <class T>
  T* Find() const {
    return static_cast<T*>(FindKind(&detail::kPopupKey<T>));
  }
  // The topmost popup that is showing (the driver's `popup=` and `print scene`).
  PopupBase* TopmostShowing() const;

  // For a kind whose feature is not part of this build yet (its screen asks
  // for it all the same): says so in the log, as an unregistered template.
  static void ReportMissing(const char* kindName);

 private:
  PopupBase* Raise(const void* kind, const std::string& typeName);
  PopupBase* FindKind(const void* kind) const;
  void PrepareSpare(const void* kind);
  GameObject* TakeSpare(const void* kind, Transform* parent);
  std::vector<std::pair<const void*, Ref<PopupBase>>> live_;
  struct Spare {
    const void* kind = nullptr;
    World::StagedTree tree;
  };
  std::vector<Spare> spares_;
  std::vector<const void*> noSpares_;  // kinds whose builder reaches outside its tree
  Ref<GameObject> spareHolder_;
};

}  // namespace cf
