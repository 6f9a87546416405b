// The falling body of a soldier that dies, ours or theirs. A unit killed on
// the road is switched off by the game at once; its model is lifted out of
// it first and plays the fall on its own, so the rules never wait for a
// look. A unit killed in battle falls where it stands (its own rig plays the
// fall); once down it sinks into the ground and its model is switched off, so
// a long battle does not keep drawing a field of bodies. Both reuse the
// unit's own model: nothing is built per death. A road body is switched off
// after 1.8 s and goes with the level, like the unit it came from; at most
// six lie on the road at once.
#pragma once

namespace cf {

class GameObject;

// Takes the model out of `unit` (about to be switched off) and plays its fall
// backwards, sinking and gone after 1.8 s. No-op for a unit without a model,
// and while six bodies are already down.
void DropFallenBody(GameObject* unit);
// The model of a unit fallen in battle sinks after `delay` seconds and is
// then switched off (the unit itself stays as the game left it).
void SinkFallenModel(GameObject* unit, float delay = 1.4f);

}  // namespace cf
