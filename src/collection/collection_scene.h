// The collection feature's registration: the "Collection" scene (a plaza
// with the row of statues on plinths, the camera rig, the confetti, the
// landing-puff pool and the collection screen), the reward popup's template
// and the landing puff's template. One call wires the whole feature in.
#pragma once

namespace cf {

struct StatueDef;
struct StatueTable;
struct Statue;
class Transform;

void RegisterCollection();

// The scene of a given row (the registered scene uses the game's table).
void BuildCollectionScene(const StatueTable& table);

// One statue of the row, standing at `x` (tests build single statues).
Statue* BuildStatue(const StatueDef& def, float x, Transform* parent = nullptr);

}  // namespace cf
