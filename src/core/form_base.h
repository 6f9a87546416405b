// Full-screen forms: FormBase shows itself once it exists; FormLoading runs
// the 3 s loading bar of start-up; FormHome is the ad test screen.
#pragma once

#include <memory>

#include "core/singleton.h"
#include "platform/curve.h"
#include "platform/object.h"

namespace cf {

class Slider;

class FormBase : public Component {
 public:
  void Awake() override { Show(); }
  virtual void Show() {}
  virtual void Close() {}
};

class FormLoading : public FormBase {
 public:
  static constexpr float kBarSeconds = 3.0f;
  Ref<Slider> sliderLoading;
  std::shared_ptr<const AnimationCurve> loadingEase;

  void Show() override;
  // Fills the bar over 3 s of game time, then tells the GameManager.
  void StartProcess();
};

class FormHome : public FormBase {
 public:
  void Btn_Reward();
  void Btn_Inter();
  void Btn_Banner();
};

}  // namespace cf
