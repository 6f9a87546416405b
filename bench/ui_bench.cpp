// UI costs: drawing the sprite atlas and loading the font at start-up, a
// HUD-sized screen's share of a frame (layout, draw order, routing), text
// layout and the pointer hit test.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"

using namespace cf;

namespace {

// The atlas is built and destroyed inside the timed loop, so an iteration pays for both and reuses
// no object from the one before.
void BM_SpriteAtlasBuild(benchmark::State& st) {
  for (auto _ : st) {
    SpriteAtlas a;
    benchmark::DoNotOptimize(a.pixels().data());
  }
}
BENCHMARK(BM_SpriteAtlasBuild)->Unit(benchmark::kMillisecond);

void BM_FontLoadAndAscii(benchmark::State& st) {
  Log::SetEcho(false);
  for (auto _ : st) {
    Font f(Font::kDefaultPath);
    // Codes 32 to 126 are the 95 printable ASCII characters. The font is constructed anew above,
    // so its load is timed along with these glyph requests.
    for (char32_t c = 32; c < 127; ++c) f.Glyph(c);
    benchmark::DoNotOptimize(f.atlasVersion());
  }
}
BENCHMARK(BM_FontLoadAndAscii)->Unit(benchmark::kMillisecond);

// About what the in-level HUD and an open popup hold: 40 buttons with
// labels, 60 images and 20 texts in nested panels with groups.
void BuildHud() {
  GameObject* form = ui::AddCanvas("canvasForm", 0);
  GameObject* popup = ui::AddCanvas("canvasPopup", 10);
  for (int p = 0; p < 4; ++p) {
    // Odd panels go to the popup canvas and even ones to the form, two on each.
    Transform* parent = (p % 2 ? popup : form)->transform();
    RectTransform* panel = ui::AddNode(parent, "Panel" + std::to_string(p), UiLayout::Fill(20.0f * float(p)));
    ui::AddGroup(panel->gameObject(), 0.9f);
    for (int i = 0; i < 10; ++i) {
      // Button names run on across panels, so p = 2, i = 3 gives Btn_23 at (0.3, 0.4), while image
      // and text names repeat in each panel.
      ui::AddButton(panel->transform(), "Btn_" + std::to_string(p * 10 + i),
                    UiLayout::At({0.1f * float(i), 0.2f * float(p)}, {0, 0}, {180, 120}),
                    {"RoundedRect", Color::White(), "Go " + std::to_string(i)}, [] {});
      ui::AddImage(panel->transform(), "img_" + std::to_string(i), UiLayout::Centre({float(i) * 30, 0}, {80, 80}),
                   "Coin");
    }
    for (int i = 0; i < 5; ++i)
      ui::AddText(panel->transform(), "txt_" + std::to_string(i), UiLayout::Top(60, 70.0f * float(i)),
                  "150 <color=white>K</color>", 40);
  }
}

void BM_UiFrameHud(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  BuildHud();
  Input::Reset();
  Input::SetPointerPosition({540, 960});
  // One untimed frame takes the first pass over the newly built nodes, so the loop measures a
  // screen that already stands.
  w.Step(1.0 / 60);
  for (auto _ : st) w.Step(1.0 / 60);
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_UiFrameHud)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& st) {
  Log::SetEcho(false);
  World w;
  BuildHud();
  UiSystem& ui = w.GetSystem<UiSystem>();
  // No frame is stepped in this benchmark, so the UI is refreshed by hand before the hit tests.
  ui.Refresh();
  for (auto _ : st) benchmark::DoNotOptimize(ui.Raycast({5, 5}));
}
BENCHMARK(BM_Raycast);

void BM_TextLayoutWrapped(benchmark::State& st) {
  // Fetched before the loop to keep any font loading out of the layout timing.
  const Font& f = Font::Default();
  TextStyle style;
  style.fontSize = 40;
  const std::string text = "Complete 87% — collect <color=yellow>150 K</color> bricks to finish the statue today";
  for (auto _ : st) benchmark::DoNotOptimize(LayoutText(text, style, {600, 300}, f).glyphs.size());
}
BENCHMARK(BM_TextLayoutWrapped);

}  // namespace
