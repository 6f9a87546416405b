/*
 * Registers the collection's scene, landing puff and reward popup under their lookup names.
 */
#include "collection/register_collection.h"

#include "collection/collection_scene.h"
#include "collection/form_collection.h"
#include "collection/statue_table.h"
#include "core/game_registry.h"

namespace cf {

void RegisterCollection(GameRegistry& registry) {
  // Fetching the table inside the lambda keeps registration from reading the statue file.
  registry.Scene(Scene::Collection, [] { BuildCollectionScene(GameStatueTable()); });
  registry.Template("StatueLandFx", BuildLandingPuff);
  registry.Popup<PopupRewardCollection>("PopupRewardCollection", BuildPopupRewardCollection);
}

}  // namespace cf
