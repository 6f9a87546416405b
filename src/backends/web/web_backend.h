// The web backend (Emscripten, WebGL2 canvas). The browser owns the loop:
// emscripten_set_main_loop(…, 0, …) calls one App frame per animation frame.
// The canvas backing store is its CSS size × devicePixelRatio (the page keeps
// it portrait by layout, letterboxed on wide screens). Touch and mouse come
// through html5.h callbacks as the single pointer. A hidden page pauses the
// app (which saves), suspends audio; a lost WebGL context saves and reloads.
// Audio is Emscripten's OpenAL over Web Audio, unlocked by the page shell on
// the first touchend / pointerup / mousedown / keydown.
#pragma once

#include <memory>
#include <string>

#include "backends/render/renderer.h"
#include "platform/backend.h"

namespace cf {

class OpenAlMixer;

class WebBackend : public Backend {
 public:
  static std::unique_ptr<WebBackend> Create(std::string& error);
  ~WebBackend() override;
  const char* name() const override { return "web"; }
  bool providesStore() const override { return true; }
  bool PollEvents(World& w) override;
  double FrameDeltaSeconds() override;
  void Present(World& w) override;
  const RenderStats& renderStats() const { return renderer_->stats(); }
  long framesPresented() const { return frames_; }
  long pointerPresses() const { return presses_; }
  // Milliseconds from the page's navigation start to the first frame drawn.
  double firstFrameMs() const { return firstFrameMs_; }
  double cssWidth() const { return cssWidth_; }

  // Called from the html5 callbacks.
  void PointerAt(float cssX, float cssY);
  void PointerDown(float cssX, float cssY);
  void PointerUp();
  void VisibilityChanged(bool hidden);
  World* world() const { return world_; }

 private:
  WebBackend() = default;
  void FitCanvas();
  std::unique_ptr<Renderer> renderer_ = std::make_unique<Renderer>();
  std::unique_ptr<OpenAlMixer> mixer_;
  World* world_ = nullptr;
  double lastMs_ = 0;
  long frames_ = 0, presses_ = 0;
  double dpr_ = 1;
  double firstFrameMs_ = 0;
  double cssWidth_ = 1;
  int width_ = 0, height_ = 0;
  bool hidden_ = false;
};

}  // namespace cf
