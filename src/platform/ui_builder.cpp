/*
 * Assembles UI objects one element per call. AddNode creates an object on layer 5 with a placed
 * RectTransform, AddImage and AddText put a graphic on such a node, and the widget builders
 * combine these into a component whose child graphics are wired to it. Children of a widget stop
 * being pointer targets, so a touch lands on the widget's own image and its handler is found from
 * there.
 */
#include "platform/ui_builder.h"

#include "platform/ui_sprites.h"

namespace cf {

// On a stretched axis `size` is a difference from the parent's size, not a length: Fill(8) stores
// -16, so a parent 200 wide gives a child 184 wide.
void UiLayout::ApplyTo(RectTransform& rt) const {
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
}

namespace ui {

GameObject* AddCanvas(std::string name, int sortingOrder, Transform* parent, bool overrideSorting) {
  GameObject* go = GameObject::Create(std::move(name), parent);
  go->layer = 5;  // "UI"
  // Goes on ahead of the Canvas, because RegisterCanvas, reached from Canvas::Awake, adds a rect
  // of its own when it finds none.
  go->AddComponent<RectTransform>();
  Canvas* c = go->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  c->overrideSorting = overrideSorting;
  // Only a canvas with a parent needs a layout; a root is sized by LayoutAsRoot during the layout
  // walk.
  if (parent) UiLayout::Fill().ApplyTo(*go->GetComponent<RectTransform>());
  return go;
}

RectTransform* AddNode(Transform* parent, std::string name, const UiLayout& l) {
  GameObject* go = GameObject::Create(std::move(name), parent);
  go->layer = 5;
  RectTransform* rt = go->AddComponent<RectTransform>();
  l.ApplyTo(*rt);
  return rt;
}

Image* AddImage(Transform* parent, std::string name, const UiLayout& l, std::string sprite, Color color) {
  RectTransform* rt = AddNode(parent, std::move(name), l);
  Image* img = rt->gameObject()->AddComponent<Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  if (!img->sprite.empty()) {
    // The type is chosen once, here. Assigning another sprite later leaves it as it is, so a
    // caller that swaps sprites has to set the type too.
    if (const Sprite& s = SpriteAtlas::Get().FindOrFallback(img->sprite); s.border > 0) img->type = Image::Type::Sliced;
  }
  return img;
}

Text* AddText(Transform* parent, std::string name, const UiLayout& l, std::string text, float fontSize, Color color,
              TextAlignment alignment) {
  RectTransform* rt = AddNode(parent, std::move(name), l);
  Text* t = rt->gameObject()->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = alignment;
  t->raycastTarget = false;  // labels never steal a touch from what they label
  return t;
}

Button* AddButton(Transform* parent, std::string name, const UiLayout& l, const ButtonStyle& style,
                  std::function<void()> onClick, std::string handlerName) {
  // Taken before `name` is moved into AddImage below; afterwards the default would be read from a
  // moved-from string.
  std::string handler = handlerName.empty() ? name : std::move(handlerName);
  Image* img = AddImage(parent, std::move(name), l, style.sprite, style.color);
  Button* b = img->gameObject()->AddComponent<Button>();
  b->handlerName = std::move(handler);
  // Calling an empty std::function throws, so an empty one is not added as a listener.
  if (onClick) b->onClick.AddListener(std::move(onClick));
  if (!style.label.empty())
    AddText(img->transform(), "Text", UiLayout::Fill(8), style.label, style.fontSize, style.labelColor);
  return b;
}

Toggle* AddToggle(Transform* parent, std::string name, const UiLayout& l, bool isOn,
                  std::function<void(bool)> onChanged) {
  Image* box = AddImage(parent, std::move(name), l, "RoundedRect", Color{0.85f, 0.85f, 0.9f, 1});
  // The inset is 18% of the height: a 100 x 100 box leaves 18 on every edge and a 64 x 64 mark. It
  // reads size.y, so the layout should carry a real height rather than a stretched one.
  Image* mark =
      AddImage(box->transform(), "Checkmark", UiLayout::Fill(l.size.y * 0.18f), "Circle", Color{0.25f, 0.75f, 0.3f, 1});
  mark->raycastTarget = false;
  Toggle* t = box->gameObject()->AddComponent<Toggle>();
  t->graphic = mark->gameObject();
  // Set after the graphic, so the mark is already attached, and before the listener, so the
  // starting state is not reported as a change.
  t->SetIsOnWithoutNotify(isOn);
  if (onChanged) t->onValueChanged.AddListener(std::move(onChanged));
  return t;
}

Slider* AddSlider(Transform* parent, std::string name, const UiLayout& l, float minValue, float maxValue, float value,
                  bool interactable, Color fill) {
  Image* track = AddImage(parent, std::move(name), l, "RoundedRect", Color{0.15f, 0.15f, 0.2f, 0.8f});
  // The fill starts as a strip of no width down the track's left edge, as tall as the track.
  Image* f = AddImage(track->transform(), "Fill", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}}, "RoundedRect", fill);
  f->raycastTarget = false;
  Slider* s = track->gameObject()->AddComponent<Slider>();
  s->interactable = interactable;
  s->minValue = minValue;
  s->maxValue = maxValue;
  s->fillRect = f->GetComponent<RectTransform>();
  if (interactable) {
    // The handle is a square taller than its track: a track 50 high gets an 80 x 80 handle, 15
    // over at top and bottom. That overhang is not touchable, since the handle is no raycast
    // target.
    float h = l.size.y * 1.6f;
    Image* handle =
        AddImage(track->transform(), "Handle", {{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {h, h}}, "Circle");
    handle->raycastTarget = false;
    s->handleRect = handle->GetComponent<RectTransform>();
  }
  // Comes last, when the range and both rects are in place for the value to be applied to.
  s->SetValueWithoutNotify(value);
  return s;
}

ScrollRect* AddScrollList(Transform* parent, std::string name, const UiLayout& l, float spacing) {
  // The viewport's own image catches drags between rows.
  Image* view = AddImage(parent, std::move(name), l, "", Color::Clear());
  view->gameObject()->AddComponent<RectMask>();
  RectTransform* content = AddNode(view->transform(), "Content", UiLayout::Top(0));
  VerticalLayout* vl = content->gameObject()->AddComponent<VerticalLayout>();
  vl->spacing = spacing;
  // Sits on the viewport, above the rows in the tree, so a drag that starts on a row can climb to
  // it while the row's own button takes the press.
  ScrollRect* sr = view->gameObject()->AddComponent<ScrollRect>();
  sr->content = content;
  return sr;
}

InputField* AddNumberInput(Transform* parent, std::string name, const UiLayout& l, std::string placeholder,
                           float fontSize) {
  Image* box = AddImage(parent, std::move(name), l, "RoundedRect", Color::White());
  Text* ph = AddText(box->transform(), "Placeholder", UiLayout::Fill(12), std::move(placeholder), fontSize,
                     Color{0.5f, 0.5f, 0.5f, 1});
  Text* tx = AddText(box->transform(), "Text", UiLayout::Fill(12), "", fontSize, Color::Black());
  // Entered text is shown as typed, with no markup read from it.
  tx->richText = false;
  InputField* in = box->gameObject()->AddComponent<InputField>();
  in->contentType = InputField::ContentType::IntegerNumber;
  in->textComponent = tx;
  in->placeholder = ph->gameObject();
  return in;
}

// Reuses a group already on the object and changes only its alpha. Alpha does not affect hit
// tests: a group at 0 still blocks touches until blocksRaycasts is turned off.
CanvasGroup* AddGroup(GameObject* go, float alpha) {
  CanvasGroup* g = go->GetComponent<CanvasGroup>();
  if (!g) g = go->AddComponent<CanvasGroup>();
  g->alpha = alpha;
  return g;
}

// Works because Raycast ignores colour and alpha. It covers what is drawn before it; elements
// later in the draw order still get their touches.
Image* AddBlocker(Transform* parent, std::string name) {
  return AddImage(parent, std::move(name), UiLayout::Fill(), "", Color::Clear());
}

}  // namespace ui
}  // namespace cf
