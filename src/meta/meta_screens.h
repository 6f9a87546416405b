// The builders of the end-of-level, loss, level-rise and lucky-box popups
// (their templates; RegisterMetaPopups puts them in the popup table).
#pragma once

namespace cf {

class GameObject;
class Transform;

GameObject* BuildEndLevel(Transform* parent);
GameObject* BuildLose(Transform* parent);
GameObject* BuildLevelRise(Transform* parent);
GameObject* BuildLuckyBox(Transform* parent);

}  // namespace cf
