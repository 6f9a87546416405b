// Driver commands of the statue collection: `print collection` (the statue
// on display, each statue's pieces built out of its total, the bricks and
// the unlock counter) and the condition `until built` (no build sequence is
// running: a tap on Build starts one at once, so the wait begins inside it).
#include "app/collection_commands.h"

#include <ostream>

#include "app/driver.h"
#include "collection/collection.h"
#include "collection/statue.h"
#include "core/data_manager.h"
#include "core/game_save.h"

namespace cf {

void RegisterCollectionDriverCommands() {
  Driver::RegisterPrinter("collection", [](Driver& d, const Driver::Args&, std::string& error) {
    Collection* c = Collection::instanceOrNull();
    if (!c) {
      error = "no collection in this scene";
      return false;
    }
    std::ostream& out = d.out();
    const Statue* cur = c->currentstatue.get();
    out << "current=" << (cur ? cur->idStatue : 0);
    if (cur) out << " (" << cur->statueName << ")";
    out << (c->isBuilding() ? " building" : "") << "\n";
    for (const Ref<Statue>& r : c->statues)
      if (const Statue* s = r.get())
        out << "statue " << s->idStatue << " " << s->statueName << ": " << s->progress << "/" << s->maxProgress
            << (s->isDone ? " done" : "") << " blocks " << s->visibleBlockCount() << "/" << s->blockCount() << "\n";
    DataManager* dm = DataManager::instanceOrNull();
    if (dm && dm->gameSave)
      out << "bricks=" << dm->gameSave->bricks << " idStatueUnlock=" << dm->gameSave->idStatueUnlock << "\n";
    return true;
  });
  Driver::RegisterCondition("built", [](Driver&, const std::string&, std::string& error) -> std::optional<bool> {
    Collection* c = Collection::instanceOrNull();
    if (!c) {
      error = "no collection in this scene";
      return std::nullopt;
    }
    return !c->isBuilding();
  });
}

}  // namespace cf
