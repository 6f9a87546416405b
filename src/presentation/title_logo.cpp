/*
 * Draws the emblem and the title from plain UI sprites and text. BuildTitleLogo sizes both to the
 * given box and calls BuildGameEmblem and BuildTitleText, which can also be used alone. Emblem
 * parts are given as fractions of its side, so one set of numbers serves any size. The order of
 * the calls is the layering: later pieces lie over earlier ones.
 */
#include "presentation/title_logo.h"

#include <algorithm>
#include <string>

#include "platform/ui.h"

namespace cf {
namespace {

constexpr Color kBrand{0.23f, 0.48f, 0.84f, 1};  // #3a7bd5, the page's theme colour
constexpr Color kBrandLight{0.36f, 0.62f, 0.96f, 1};
constexpr Color kGold{1.0f, 0.80f, 0.22f, 1};
constexpr Color kGoldDark{0.78f, 0.50f, 0.10f, 1};
constexpr Color kNavy{0.06f, 0.10f, 0.26f, 1};
constexpr Color kSteel{0.94f, 0.96f, 1.0f, 1};

// A piece in units of the emblem's side (centre offset and size), turned by `deg`.
Image* Piece(Transform* parent, const char* name, const char* sprite, Vec2 at, Vec2 size, float side, Color c,
             float deg = 0) {
  Image* img = ui::AddImage(parent, name, UiLayout::Centre(at * side, size * side), sprite, c);
  img->raycastTarget = false;
  if (deg != 0) img->transform()->SetLocalEulerAngles({0, 0, deg});
  return img;
}

// The pieces hang on a node centred on the emblem, and the node is turned as a whole. The centre
// falls within the blade, which runs from -0.20 to 0.36, so swords at 38 and -38 degrees cross
// there.
void Sword(Transform* parent, float side, float deg) {
  RectTransform* s = ui::AddNode(parent, "Sword", UiLayout::Centre({0, 0}, {side, side}));
  s->transform()->SetLocalEulerAngles({0, 0, deg});
  Transform* t = s->transform();
  Piece(t, "Blade", "RoundedRect", {0, 0.08f}, {0.085f, 0.56f}, side, kSteel);
  Piece(t, "Edge", "White", {0.012f, 0.1f}, {0.018f, 0.5f}, side, Color{0.72f, 0.78f, 0.9f, 1});
  Piece(t, "Guard", "RoundedRect", {0, -0.2f}, {0.26f, 0.06f}, side, kGold);
  Piece(t, "Grip", "RoundedRect", {0, -0.28f}, {0.06f, 0.13f}, side, Color{0.45f, 0.28f, 0.16f, 1});
  Piece(t, "Pommel", "Circle", {0, -0.36f}, {0.08f, 0.08f}, side, kGold);
}

}  // namespace

RectTransform* BuildGameEmblem(Transform* parent, const UiLayout& l, bool fullBleed) {
  RectTransform* root = ui::AddNode(parent, "img_Emblem", l);
  Transform* t = root->transform();
  const float side = l.size.x;
  // In a maskable icon the system may crop to a circle of 80 %: the art keeps inside it.
  const float art = fullBleed ? 0.8f : 1.0f;
  if (fullBleed) {
    // The lighter half covers exactly 0 to 0.5 of the height, up to the edge. The rounded version
    // below stops at 0.47 and leaves a border of 0.03.
    Piece(t, "Back", "White", {0, 0}, {1, 1}, side, kBrand);
    Piece(t, "Sky", "White", {0, 0.25f}, {1, 0.5f}, side, kBrandLight);
  } else {
    Piece(t, "Back", "RoundedRect", {0, 0}, {1, 1}, side, kBrand);
    Piece(t, "Sky", "RoundedRect", {0, 0.2f}, {0.94f, 0.54f}, side, kBrandLight);
  }
  // Only the art shrinks; the background above keeps the full side. The star's top, the highest
  // point at 0.46, comes to 0.368 when scaled by 0.8, inside the circle's radius of 0.4.
  float a = side * art;
  // The discs go from large to small, each leaving a band of the one before. The rim sits 0.01
  // low, so it shows 0.03 below the ring but only 0.01 above.
  Piece(t, "Rim", "Circle", {0, -0.01f}, {0.80f, 0.80f}, a, kGoldDark);
  Piece(t, "Ring", "Circle", {0, 0}, {0.76f, 0.76f}, a, kGold);
  Piece(t, "Shield", "Circle", {0, 0}, {0.62f, 0.62f}, a, kNavy);
  Piece(t, "Field", "Circle", {0, 0.01f}, {0.58f, 0.58f}, a, kBrand);
  Sword(t, a, 38);
  Sword(t, a, -38);
  Piece(t, "Star", "Star", {0, 0.36f}, {0.2f, 0.2f}, a, Color::White());
  return root;
}

RectTransform* BuildTitleText(Transform* parent, const UiLayout& l, float fontSize) {
  RectTransform* root = ui::AddNode(parent, "txt_Title", l);
  // The rim is the same words laid eight times around the fill.
  float r = fontSize * 0.06f;
  // The factor 0.7 is close to 1/√2, which keeps the diagonal copies about as far out as the
  // straight ones.
  const Vec2 ring[8] = {{r, 0},
                        {-r, 0},
                        {0, r},
                        {0, -r},
                        {r * 0.7f, r * 0.7f},
                        {-r * 0.7f, r * 0.7f},
                        {r * 0.7f, -r * 0.7f},
                        {-r * 0.7f, -r * 0.7f}};
  for (int i = 0; i < 8; ++i) {
    UiLayout at = UiLayout::Fill();
    // The whole ring is also shifted down, making the rim heavier below: at size 100 the offsets
    // reach 2.4 up and 9.6 down.
    at.position = ring[i] + Vec2{0, -r * 0.6f};
    ui::AddText(root->transform(), "Rim", at, "CROWDFORGE", fontSize, kNavy)->raycastTarget = false;
  }
  ui::AddText(root->transform(), "Fill", UiLayout::Fill(), "CROWDFORGE", fontSize, kGold)->raycastTarget = false;
  return root;
}

RectTransform* BuildTitleLogo(Transform* parent, const UiLayout& l) {
  RectTransform* root = ui::AddNode(parent, "obj_TitleLogo", l);
  float w = l.size.x, h = l.size.y;
  // With height as the limit the emblem ends at -0.12h and the title box starts at -0.19h, so they
  // do not overlap.
  float emblem = std::min(w * 0.5f, h * 0.62f);
  BuildGameEmblem(root->transform(), UiLayout::Centre({0, h * 0.5f - emblem * 0.5f}, {emblem, emblem}));
  // Ten capitals on one line: the width sets the size as much as the height.
  BuildTitleText(root->transform(), UiLayout::Centre({0, -h * 0.5f + h * 0.16f}, {w * 1.3f, h * 0.3f}),
                 std::min(h * 0.2f, w / 8.0f));
  return root;
}

}  // namespace cf
