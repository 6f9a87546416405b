// The driver's UI commands. `tap NAME` presses and releases on the centre of
// the topmost active UI object whose name, or whose button handler's name,
// is NAME — through the backend's pointer queue and the UI system's routing,
// exactly as a finger would. It refuses (and touches nothing) when no such
// object is on screen, when it is not interactable, or when something else
// lies over its centre (a blocker, a popup), naming what covers it; a script
// then waits for the screen instead of tapping through it.
//
// `print ui` lists the active, interactable elements bottom to top:
//   NAME handler=HANDLER text="LABEL"    (a button)
//   NAME toggle=on|off, NAME slider=VALUE, NAME input="TEXT"
#include "app/driver_ui.h"

#include <ostream>
#include <sstream>

#include "app/app.h"
#include "app/driver.h"
#include "backends/headless/headless_backend.h"
#include "platform/ui.h"

namespace cf {
namespace {

UiSystem* Ui(Driver& d) {
  UiSystem* ui = d.app().world().FindSystem<UiSystem>();
  if (ui) ui->Refresh();
  return ui;
}

std::string LabelOf(GameObject* go) {
  std::vector<Text*> texts;
  go->GetComponentsInChildren<Text>(texts);
  for (Text* t : texts)
    if (t->enabled() && !t->text.empty()) return StripMarkup(t->text);
  return "";
}

const std::string* HandlerName(GameObject* go) {
  if (Button* b = go->GetComponent<Button>()) return &b->handlerName;
  return nullptr;
}

bool Tap(Driver& d, const Driver::Args& a, std::string& error) {
  if (a.size() != 2) {
    error = "usage: tap NAME";
    return false;
  }
  const std::string& name = a[1];
  UiSystem* ui = Ui(d);
  const UiDrawItem* target = nullptr;
  if (ui) {
    const auto& list = ui->drawList();
    for (auto it = list.rbegin(); it != list.rend() && !target; ++it) {
      GameObject* go = it->graphic->gameObject();
      const std::string* h = HandlerName(go);
      if (go->name == name || (h && *h == name)) target = &*it;
    }
  }
  if (!target) {
    error = "no active UI object or handler named '" + name + "'";
    return false;
  }
  GameObject* go = target->graphic->gameObject();
  UiBehaviour* handler = UiSystem::PressHandlerFor(go);
  if (!handler) {
    error = "'" + go->name + "' does not take taps";
    return false;
  }
  if (!handler->IsInteractable() || !target->interactable) {
    error = "'" + go->name + "' is not interactable";
    return false;
  }
  if (!target->graphic->raycastTarget || !target->blocksRaycasts) {
    error = "'" + go->name + "' lets touches through (not a raycast target)";
    return false;
  }
  Vec2 centre = target->rect->WorldCenter();
  if (!Rect{0, 0, CanvasSpace::Current().size.x, CanvasSpace::Current().size.y}.Contains(centre)) {
    error = "'" + go->name + "' is off the screen";
    return false;
  }
  const UiDrawItem* hit = ui->Raycast(centre);
  if (!hit || UiSystem::PressHandlerFor(hit->graphic->gameObject()) != handler) {
    error = hit ? "'" + go->name + "' is covered by '" + hit->graphic->gameObject()->name + "'"
                : "'" + go->name + "' is outside the visible area";
    return false;
  }
  HeadlessBackend* hb = d.app().headless();
  if (!hb) {
    error = "tap needs the headless backend";
    return false;
  }
  Vec2 screen = CanvasSpace::CanvasToScreen(centre);
  hb->QueuePointerDown(screen);
  d.app().Frame();
  hb->QueuePointerUp();
  d.app().Frame();
  return true;
}

bool PrintUi(Driver& d, const Driver::Args& a, std::string& error) {
  if (a.size() != 2) {
    error = "usage: print ui";
    return false;
  }
  UiSystem* ui = Ui(d);
  if (!ui) return true;
  std::ostream& out = d.out();
  for (const UiDrawItem& item : ui->drawList()) {
    GameObject* go = item.graphic->gameObject();
    auto* sel = go->GetComponent<Selectable>();
    if (!sel || !item.interactable || !sel->IsInteractable()) continue;
    out << go->name;
    if (const std::string* h = HandlerName(go)) {
      out << " handler=" << *h;
      if (std::string label = LabelOf(go); !label.empty()) out << " text=\"" << label << "\"";
    } else if (auto* t = dynamic_cast<Toggle*>(sel)) {
      out << " toggle=" << (t->isOn() ? "on" : "off");
    } else if (auto* s = dynamic_cast<Slider*>(sel)) {
      out << " slider=" << s->value();
    } else if (auto* f = dynamic_cast<InputField*>(sel)) {
      out << " input=\"" << f->text() << "\"";
    }
    out << "\n";
  }
  return true;
}

}  // namespace

void RegisterUiDriverCommands() {
  Driver::RegisterCommand("tap", Tap);
  Driver::RegisterPrinter("ui", PrintUi);
  // The same names as `tap`: an active object, or a shown button by its handler.
  Driver::RegisterCondition("active",
                            [](Driver& d, const std::string& name, std::string& error) -> std::optional<bool> {
                              if (name.empty()) {
                                error = "usage: until active=NAME";
                                return std::nullopt;
                              }
                              if (GameObject::Find(name)) return true;
                              if (UiSystem* ui = Ui(d))
                                for (const UiDrawItem& item : ui->drawList())
                                  if (const std::string* h = HandlerName(item.graphic->gameObject()); h && *h == name)
                                    return true;
                              return false;
                            });
}

}  // namespace cf
