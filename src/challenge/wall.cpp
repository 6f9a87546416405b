/*
 * Keeps the wall's health and shows it on two bars and a text. Setup has to run after maxHealth is
 * set, since it fills health from it; GetHit then subtracts damage, refreshes the display through
 * ShowHealth and reports the loss to IngameManager_challenge.
 */
#include "challenge/wall.h"

#include <algorithm>
#include <string>

#include "challenge/ingame_manager_challenge.h"
#include "platform/effects.h"
#include "platform/random.h"
#include "platform/render_scene.h"
#include "platform/ui_canvas.h"
#include "platform/ui_text.h"
#include "presentation/sound_manager.h"
#include "presentation/typed_pools.h"

namespace cf {

void Wall::Awake() { ins_ = this; }

// The guard avoids dividing by a maxHealth of 0. Health 30 of 120 gives 0.25, and -5 gives 0.
float Wall::fill() const { return maxHealth > 0 ? std::clamp(health / maxHealth, 0.0f, 1.0f) : 0.0f; }

void Wall::ShowHealth(float seconds) {
  // Stops the running tween so that two never write fillAmount at once; the new one starts from
  // the fill on screen.
  healthBarTween.Kill();
  const float to = fill();
  if (Image* img = img_wallHealth.get()) {
    Ref<Image> r(img);
    healthBarTween = DOFloat([r] { return r ? r->fillAmount : 0.0f; },
                             [r](float v) {
                               if (r) r->fillAmount = v;
                             },
                             to, seconds, img->gameObject());
  }
  if (WorldBar* b = worldBar.get()) b->fill = to;
  if (Text* t = txt_wallHealth.get())
    t->text = std::to_string(RoundToInt(std::max(0.0f, health))) + "/" + std::to_string(RoundToInt(maxHealth));
}

void Wall::Setup() {
  if (Image* img = img_wallHealth.get()) img->fillAmount = 1;
  health = maxHealth;
  isDie = false;
  if (WorldBar* b = worldBar.get()) b->fill = 1;
  if (Text* t = txt_wallHealth.get())
    t->text = std::to_string(RoundToInt(maxHealth)) + "/" + std::to_string(RoundToInt(maxHealth));
}

void Wall::GetHit(float damage, float xSpawnFx) {
  if (isDie) return;
  SoundManager::PlayEffect(SoundEffect::AttackRange);
  if (VFX_ObjectPooling* fx = VFX_ObjectPooling::ins())
    if (GameObject* go = fx->SpawnFromPool(Random::Range(0, 5))) {
      go->transform()->SetPosition({xSpawnFx, 4, transform()->position().z - 1});
      if (auto* p = go->GetComponentInChildren<ParticleEmitter>()) p->Play();
    }
  // A shake still running is left to finish, so rapid hits do not stack shakes.
  if (!wallShaking) wallShaking = DOShakePosition(transform(), 0.2f, 0.1f, 20, 90, true);
  health -= damage;
  ShowHealth(0.2f);
  if (health <= 0) {
    // Set before LoseGame, so later hits return at the top and the loss is reported once.
    isDie = true;
    if (IngameManager_challenge* m = IngameManager_challenge::ins()) m->LoseGame();
  }
}

}  // namespace cf
