// The collection's builders: the "Collection" scene (a plaza with the row of
// statues on plinths, the camera rig, the confetti, the landing-puff pool and
// the collection screen), the reward popup and the landing puff. They are
// registered by RegisterCollection (register_collection.h).
#pragma once

namespace cf {

struct StatueDef;
struct WorldTheme;
struct StatueTable;
struct Statue;
class GameObject;
class Transform;

// The scene of a given row (the registered scene uses the game's table).
void BuildCollectionScene(const StatueTable& table);

GameObject* BuildPopupRewardCollection(Transform* parent);
GameObject* BuildLandingPuff(Transform* parent);

// One statue of the row, standing at `x` (tests build single statues).
// Its plinth in the colours of `theme` (the first land's without one).
Statue* BuildStatue(const StatueDef& def, float x, Transform* parent = nullptr);
Statue* BuildStatue(const StatueDef& def, float x, const WorldTheme& theme, Transform* parent = nullptr);

}  // namespace cf
