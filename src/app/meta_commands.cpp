/*
 * Gives driver scripts a mission listing, a wait condition on the lucky spin and a way to fill
 * text inputs. Managers, popups and the UI are looked up when a handler runs, not when it is
 * registered, so registration needs no scene or save record. A handler that cannot answer fills
 * `error` and returns false, or nullopt for the condition, which keeps a bad request apart from a
 * condition that does not hold yet.
 */
#include "app/meta_commands.h"

#include <ostream>

#include "app/app.h"
#include "app/driver.h"
#include "core/data_manager.h"
#include "core/game_context.h"
#include "core/mission_data.h"
#include "core/popup_host.h"
#include "core/scene_controller.h"
#include "meta/lucky_spin.h"
#include "meta/mission_events.h"
#include "platform/device.h"
#include "platform/ui.h"

namespace cf {
namespace {

PopupLuckySpin* SpinPopup() {
  PopupHost* h = Game().popups();
  return h ? h->Find<PopupLuckySpin>() : nullptr;
}

bool SpinFree() {
  DataManager* dm = DataManager::instanceOrNull();
  // The comparison is strict: a reset time of 1000 is not free at second 1000 but is at 1001.
  // Without a DataManager the spin counts as not free.
  return dm && double(dm->spinResetTimestamp.ToLocalEpochSeconds()) < Clock::LocalEpochSeconds();
}

// One line per mission: "0 id=3 Buy 3 soldiers 1/3 left=2 finished=no claimed=no".
bool PrintMissions(Driver& d, const Driver::Args& a, std::string& error) {
  if (a.size() != 2) {
    error = "usage: print missions";
    return false;
  }
  DataManager* dm = DataManager::instanceOrNull();
  if (!dm || !dm->gameSave) {
    error = "no save record yet";
    return false;
  }
  const GameSave& s = *dm->gameSave;
  const MissionData& table = GameMissionData();
  for (std::size_t i = 0; i < s.saveMission.size(); ++i) {
    const SaveMission& m = s.saveMission[i];
    const Mission* row = MissionEvents::Row(table, m.idMission);
    // The record stores what is left, not what is done, so a target of 3 with 2 left prints as
    // 1/3. A mission without a table row gets target 0.
    const int target = row ? row->progressMission : 0;
    d.out() << i << " id=" << m.idMission << " " << (row ? row->missionDes : std::string("(no table row)")) << " "
            << MissionEvents::Done(target, m.progressMission) << "/" << target << " left=" << m.progressMission
            << " finished=" << (m.progressMission <= 0 ? "yes" : "no") << " claimed=" << (m.isGotReward ? "yes" : "no")
            << "\n";
  }
  d.out() << "completion="
          << (s.isClaimMissionCompleteReward ? "taken"
              : MissionEvents::AllClaimed(s) ? "available"
                                             : "locked")
          << "\n";
  return true;
}

InputField* FindInput(Driver& d, const std::string& name) {
  UiSystem* ui = d.app().world().FindSystem<UiSystem>();
  if (!ui) return nullptr;
  ui->Refresh();
  const auto& list = ui->drawList();
  // Searches the draw list from its end and climbs from each graphic to its ancestors, since the
  // InputField may sit on a parent of what is drawn. The name must be that of the object holding
  // the field.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    for (GameObject* go = it->graphic->gameObject(); go;
         go = go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr)
      if (InputField* f = go->GetComponent<InputField>(); f && go->name == name) return f;
  return nullptr;
}

}  // namespace

void RegisterMetaDriverCommands() {
  Driver::RegisterPrinter("missions", PrintMissions);
  Driver::RegisterCondition("spin", [](Driver&, const std::string& v, std::string& error) -> std::optional<bool> {
    PopupLuckySpin* p = SpinPopup();
    // A missing popup counts as not spinning, so `spin=done` then holds at once.
    const bool spinning = p && p->isSpinning();
    if (v == "done") return !spinning;
    if (v == "spinning") return spinning;
    if (v == "free") return SpinFree();
    error = "spin= takes done, spinning or free";
    return std::nullopt;
  });
  Driver::RegisterCommand("type", [](Driver& d, const Driver::Args& a, std::string& error) {
    if (a.size() < 2 || a.size() > 3) {
      error = "usage: type NAME [TEXT]";
      return false;
    }
    InputField* f = FindInput(d, a[1]);
    if (!f || !f->gameObject()->activeInHierarchy()) {
      error = "no active text input named '" + a[1] + "'";
      return false;
    }
    f->SetText(a.size() == 3 ? a[2] : "");
    return true;
  });
}

}  // namespace cf
