// A collection scene over a memory store: the persistent managers loaded,
// a GameManager past start-up, and Open(row) to build the scene from a small
// row of statues (each a column of blocks, so pieces and drops are easy to
// count) with the record as the test left it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "boot/boot_scenes.h"
#include "collection/collection.h"
#include "collection/collection_scene.h"
#include "collection/form_collection.h"
#include "collection/register_collection.h"
#include "collection/statue.h"
#include "collection/statue_table.h"
#include "core/dont_destroy_object.h"
#include "core/game_context.h"
#include "core/game_manager.h"
#include "core/game_registry.h"
#include "core/save_fixture.h"
#include "core/scene_controller.h"
#include "platform/scene.h"
#include "platform/world.h"
#include "recording_ads.h"
#include "services/max_manager.h"

namespace cf::test {

// A row of statues, each {maxProgress, blocks}: one column of `blocks` cells.
inline StatueTable ColumnRow(const std::vector<std::pair<int, int>>& row) {
  Json doc = {{"statues", Json::array()}};
  for (std::size_t i = 0; i < row.size(); ++i)
    doc["statues"].push_back(
        {{"idStatue", int(i) + 1},
         {"name", "S" + std::to_string(i + 1)},
         {"maxProgress", row[i].first},
         {"zoomCam", 50 + 2 * int(i)},
         {"camY", 3.0 + 0.1 * double(i)},
         {"blockStartY", 3.0},
         {"blockSize", 0.14},
         {"bodyParts",
          {{{"name", "column"}, {"shapes", {{{"box", {0, 0, 0, 0, row[i].second - 1, 0}}, {"color", "#808080"}}}}}}}});
  ContentReport r{"test", {}};
  StatueTable t = ReadStatueTable(doc, r);
  EXPECT_TRUE(r.ok()) << r.errors.front();
  return t;
}

class CollectionTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    // Ads are the recorder's (grant decides), not the local network's.
    if (MaxManager* m = MaxManager::instanceOrNull()) Destroy(m->gameObject());
    GameRegistry registry;
    RegisterBootScenes(registry);
    RegisterCollection(registry);
    Start();
    GameObject* go = GameObject::Create("GameManager");
    go->AddComponent<DontDestroyObject>();
    gm = go->AddComponent<GameManager>();
    Game().currentScene = Scene::Collection;
    ads.Install();
  }
  // Builds the scene; a scene already open is unloaded first, as a scene change would.
  void Open(const std::vector<std::pair<int, int>>& row) {
    if (Collection::instanceOrNull()) {
      SceneManager::Register("Empty", [] {});
      world->RequestSceneLoad("Empty");
      world->ApplyPendingSceneLoad();
    }
    table = ColumnRow(row);
    {
      BuildScope scope(*world);
      BuildCollectionScene(table);
    }
    Step();  // Start: the camera goes to the first unfinished statue
  }
  Collection& col() { return *Collection::instanceOrNull(); }
  Statue& statue(std::size_t i) { return *col().statues[i]; }
  FormCollection& form() { return *col().formCollection; }
  CameraCollection& cam() { return *col().cameraCollection; }
  SceneController& sc() { return *SceneController::instanceOrNull(); }
  static bool Active(const Ref<GameObject>& go) { return go && go->activeSelf(); }
  bool blocked() { return Active(sc().obj_BlockInput); }
  PopupRewardCollection* rewardPopup() { return sc().popups.Find<PopupRewardCollection>(); }
  void SetEntries(const std::vector<SaveStatue>& entries) { save().SaveStatues = entries; }
  // Steps until the build sequence ends; false past `seconds`.
  bool StepUntilBuilt(double seconds = 60) {
    for (int i = 0; i < int(seconds * 60) && col().isBuilding(); ++i) Step();
    return !col().isBuilding();
  }

  GameManager* gm = nullptr;
  StatueTable table;
  RecordingAds ads;
};

}  // namespace cf::test
