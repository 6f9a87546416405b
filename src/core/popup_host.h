// PopupHost: the popups of one scene, kept in a table by kind.
//
// Show<T>(args…) makes the popup of kind T once per scene from the template
// its feature registered (GameRegistry::Popup), centred on the scene's popup
// layer; later calls reuse that object. Each call raises it above the other
// popups, places the gold and brick counters over or under the popup layer
// as the kind asks, then calls T::Open(args…): a popup's own arguments go to
// its own Open. A kind nobody registered, or a scene without a popup layer,
// logs an error and shows nothing (nullptr).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/popup_base.h"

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
  std::vector<std::pair<const void*, Ref<PopupBase>>> live_;
};

}  // namespace cf
