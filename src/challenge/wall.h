// Wall: what the shooters defend. Enemies strike it from striking distance
// and ranged bosses throw at it; when its health reaches zero the battle is
// lost, once. Its bar and text never show a negative number.
#pragma once

#include "core/game_context.h"
#include "platform/object.h"
#include "platform/tween.h"

namespace cf {

class Image;
class Text;
class WorldBar;
class ParticleEmitter;

class Wall : public Component {
 public:
  static Wall* ins() { return ins_.get(); }

  Ref<Image> img_wallHealth;  // HUD bar, fill 0..1
  Ref<Text> txt_wallHealth;
  Ref<WorldBar> worldBar;  // the bar on the wall itself
  Ref<ParticleEmitter> wallVFx;
  float maxHealth = 0;
  float health = 0;
  bool isDie = false;
  Color defaultColor{171 / 255.0f, 203 / 255.0f, 233 / 255.0f, 1};
  Color dangerColor{1.0f, 123 / 255.0f, 112 / 255.0f, 1};
  float countTimeVibration = 0;
  TweenHandle wallShaking, healthBarTween;

  void Awake() override;
  void Setup();
  void GetHit(float damage, float xSpawnFx);
  // Shows health / maxHealth on the bar (animated over `seconds`) and the text.
  void ShowHealth(float seconds);
  float fill() const;

 private:
  static inline InstanceSlot<Wall> ins_;
  Vec3 restPosition_{};
  bool restKnown_ = false;
};

}  // namespace cf
