/*
 * Builds each effect from a tween that writes to a label, renderer or particle object and tidies
 * up in its completion callback. The callbacks hold Ref handles and test them on each use, because
 * the target can be destroyed while the tween runs. Created text and confetti destroy themselves
 * at the end, while the dust emitter is handed to the caller to run.
 */
#include "presentation/feedback.h"

#include "platform/camera.h"
#include "platform/effects.h"
#include "platform/render_scene.h"
#include "platform/tween.h"

namespace cf {

void ShowFloatingText(Vec3 at, const std::string& text, Color color, Color outline, float height, float seconds) {
  GameObject* go = GameObject::Create("FloatingText");
  go->transform()->SetPosition(at);
  auto* label = go->AddComponent<WorldLabel>();
  label->text = text;
  label->color = color;
  label->outlineColor = outline;
  // Matches the tween's value at t = 0, so the label does not jump on its first step. The factor
  // climbs from 0.6 to about 1.08 at t = 0.2, then eases to 1.0 at the end.
  label->height = height * 0.6f;
  Ref<WorldLabel> ref = label;
  DOFloat(
      0.0f, 1.0f, seconds,
      [ref, color, outline, height](float t) {
        WorldLabel* l = ref.get();
        if (!l) return;
        // Pops to full size in the first fifth, rises all along, fades in the last half.
        l->height = height * (t < 0.2f ? 0.6f + 2.4f * t : 1.08f - 0.08f * t);
        l->offset = {0, 1.6f * t, 0};
        // Scales the caller's own alpha: at t = 0.75 the factor is 0.5, so a half-transparent
        // outline is drawn at 0.25.
        float a = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
        l->color = {color.r, color.g, color.b, color.a * a};
        l->outlineColor = {outline.r, outline.g, outline.b, outline.a * a};
      },
      go)
      .OnComplete([go = Ref<GameObject>(go)] {
        if (go) Destroy(go.get());
      });
}

void BumpLabel(WorldLabel* label, float by) {
  if (!label) return;
  Ref<WorldLabel> ref = label;
  // Always from and back to 1: a second bump before the first ends just restarts the swell.
  DOFloat(
      0.0f, 1.0f, 0.25f,
      [ref, by](float t) {
        // With by = 1.4 the scale peaks at 1.4 when t = 0.35 and is back to 1.2 at t = 0.675: a
        // quick swell, then a slower return.
        if (WorldLabel* l = ref.get()) l->scale = 1.0f + (by - 1.0f) * (t < 0.35f ? t / 0.35f : (1 - t) / 0.65f);
      },
      label->gameObject())
      .OnComplete([ref] {
        if (WorldLabel* l = ref.get()) l->scale = 1.0f;
      });
}

void FlashRenderer(MeshRenderer* renderer, Color flash, float seconds) {
  if (!renderer) return;
  Ref<MeshRenderer> ref = renderer;
  const Color base = renderer->color;
  const float glow = renderer->emission;
  DOFloat(
      0.0f, 1.0f, seconds,
      [ref, base, flash, glow](float t) {
        if (MeshRenderer* r = ref.get()) {
          r->color = Color::Lerp(flash, base, t);
          // Glow starts at 1 and eases to its earlier value: from 0.2 it passes 0.6 halfway.
          r->emission = glow + (1.0f - glow) * (1.0f - t);
        }
      },
      renderer->gameObject())
      .OnComplete([ref, base, glow] {
        if (MeshRenderer* r = ref.get()) {
          r->color = base;
          r->emission = glow;
        }
      });
}

void PlayVictoryConfetti() {
  Camera* cam = Camera::main();
  if (!cam) return;
  Transform* ct = cam->transform();
  constexpr Color kColours[] = {{1.0f, 0.25f, 0.3f, 1},
                                {1.0f, 0.85f, 0.2f, 1},
                                {0.25f, 0.6f, 1.0f, 1},
                                {0.3f, 0.9f, 0.4f, 1},
                                {1.0f, 0.5f, 0.9f, 1}};
  int i = 0;
  for (Color c : kColours) {
    GameObject* go = GameObject::Create("Confetti");
    // Spreads the five emitters evenly about the view's centre, from -3.2 to 3.2.
    float x = float(i - 2) * 1.6f;
    go->transform()->SetPosition(ct->position() + ct->forward() * 9.0f + ct->right() * x + ct->up() * 2.5f);
    auto* e = go->AddComponent<ParticleEmitter>();
    e->playOnAwake = false;
    e->duration = 0.4f;
    e->startLifetime = 2.2f;
    e->startSpeed = 6.0f;
    e->startSize = 0.16f;
    e->startColor = c;
    e->gravityModifier = 0.6f;
    e->rateOverTime = 0;
    e->bursts = {{0.0f, 26}, {0.25f, 14}};
    e->randomSeed = uint32_t(977 * (i + 1));
    e->Play();
    Ref<GameObject> ref = go;
    // An empty tween serves as the clock for removal: the last burst at 0.25 s lives 2.2 s, so it
    // is over by 2.45 s, before the 2.8 s are up.
    DOFloat(
        0.0f, 1.0f, 2.8f, [](float) {}, go)
        .OnComplete([ref] {
          if (ref) Destroy(ref.get());
        });
    ++i;
  }
}

ParticleEmitter* MakeRunDust(Transform* parent) {
  GameObject* go = GameObject::Create("RunDust", parent);
  auto* e = go->AddComponent<ParticleEmitter>();
  e->playOnAwake = false;
  e->looping = true;
  e->duration = 1.0f;
  e->startLifetime = 0.55f;
  e->startSpeed = 1.2f;
  e->startSize = 0.35f;
  e->startColor = {0.86f, 0.82f, 0.74f, 0.55f};
  e->gravityModifier = -0.15f;  // drifts up a little as it thins
  e->rateOverTime = 14;
  // Room to spare: 14 puffs a second living 0.55 s keep about 8 alive.
  e->maxParticles = 24;
  e->randomSeed = 4242;
  return e;
}

}  // namespace cf
