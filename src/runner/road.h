// Road pieces of the run stage: a stretch of road, the gates on it and the
// builder that lays them out from a level's definition.
//
// A Road is a list of point objects in travel order; the Player gathers
// their world positions when the run starts. A MultiGate is one translucent
// panel with a trigger; two panels side by side are partners, and the first
// soldier to touch either switches both off, so a pair acts once and the
// player's steering picks which value it is.
#pragma once

#include <string>
#include <vector>

#include "core/level_data.h"
#include "platform/object.h"

namespace cf {

class Collider;
class MeshRenderer;
class WorldLabel;
class Level;

class Road : public Component {
 public:
  std::vector<Ref<Transform>> pathPoints;
};

class MultiGate : public Component {
 public:
  int value = 0;
  Ref<MultiGate> anotherGate;
  Ref<Collider> col;
  Ref<WorldLabel> txt_TextMulti;
  Ref<MeshRenderer> gateMesh;

  // The label and colour of an authored value: "+5" blue, "-3" / "0" red.
  void ApplyValue();
  static std::string LabelOf(int value);
  void OffGate();
};

// Lays out the run-stage pieces of `def` under the level: the road objects
// (Level.roadObjects), the gates under the level's trap parent, the Player
// with its starting crowd and the follow camera on the main camera. Without
// `withRun` (the headless arena entry starts on the board) there is no Player.
void BuildRunnerPieces(const LevelDefinition& def, Level& level, bool withRun = true);

}  // namespace cf
