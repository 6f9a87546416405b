// Player: the crowd of the run stage and its motion along the road.
//
// The Player object itself travels the level's path (one Catmull-Rom tween
// through every road point); its child `containerArmy` holds the soldiers
// and is what steering shifts sideways. `baseSoldiers` is every living crowd
// member, kept sorted by local x so the steering bound and the removal order
// can read the edges straight off the list. New soldiers are fitted on a
// square lattice around the crowd centre by an outward spiral with a fixed
// attempt budget, so a crowded road adds fewer soldiers instead of searching
// forever. A gate's newcomers come from spares built a few per quiet frame
// (see soldier_spares.h), so a big gate does not build its soldiers inside
// one contact. When the path ends the crowd is locked and handed to the arena.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "platform/math.h"
#include "platform/tween.h"
#include "runner/soldier_spares.h"

namespace cf {

class SoldierBase;
class Soldier;
class WorldLabel;

class Player : public Singleton<Player> {
 public:
  Ref<Transform> containerArmy;
  std::vector<Ref<Soldier>> soldiers;
  std::vector<Ref<SoldierBase>> baseSoldiers;
  std::vector<Vec3> pathPoints;
  float moveSpd = 3.0f;
  TweenHandle tweener;
  float radius = 0.42f;
  Ref<GameObject> canvas;
  Ref<WorldLabel> txt_Count;
  Ref<SoldierBase> tempSol;
  int lastSpawnAttempts = 0;  // places the last SpawnSoldier tried (tuning the gates' spacing)
  // Newcomers kept built ahead: the most one gate of the road can add (set
  // by the road builder), made a few per quiet frame until the run ends.
  int spareTarget = 0;
  static constexpr int kMaxSpares = 128;  // a mistyped gate value must not build thousands
  // Two a frame: a spare costs about as much as a fresh soldier (~60 k
  // instructions), and four on a big crowd's frame made the refill after a
  // gate dearer than the gate. A +100 stock is still ready in under a second.
  static constexpr int kSparesPerFrame = 2;
  std::size_t spareCount() const { return spares_.count(); }

  void Update() override;

  void StartRun();
  void SpawnSoldier(int amount);
  void SpawnMeleeLv1_RunMode(Vec3 posSpawn, const std::function<void()>& OnSpawnOk);
  void RemoveSoldier(int amount);
  void SortBaseSoldiersX();
  void UpdateAmountSoldier();
  // What the count label shows (empty without a label).
  std::string countText() const;

  // Run-stage steering, one frame of a held drag: `diffX` is the drag since
  // the previous frame in viewport units. Returns the step applied to
  // containerArmy's local x (0 when the bound drops it or steering is off).
  float Steer(float diffX, float smoothDeltaTime, float swipeIntense);
  float Steer(float diffX, float smoothDeltaTime) { return Steer(diffX, smoothDeltaTime, steerIntense); }
  // This game's scene value of the Controller's swipeIntense: a drag across
  // half the screen carries the crowd from the centre to the road's edge.
  float steerIntense = 300.0f;
  static constexpr float kSteerBound = 2.5f;

  // The path's duration rule: from `start` to the first point, then point to
  // point up to the second-to-last; the last segment is not counted.
  static float PathLength(Vec3 start, const std::vector<Vec3>& points);

  // Whether the run has been started and not yet handed to the arena.
  bool running() const { return running_; }
  // The crowd has emptied on the road: the lose popup is on its way.
  bool wipedOut() const { return wipedOut_; }
  // Called by the dying state when the last crowd soldier is gone.
  void OnCrowdEmptied();

  // What the last death's pass over baseSoldiers established (crowd_list.h).
  struct CrowdListProof {
    std::vector<Ref<SoldierBase>> list;  // baseSoldiers as that pass left it
    ObjectId container;
    uint64_t moves = 0;        // the container's childMoves() then
    std::size_t children = 0;  // and its number of children
    bool valid = false;
  };
  CrowdListProof crowdListProof;

 private:
  void EndRun();
  bool running_ = false;
  bool wipedOut_ = false;
  SoldierSpares spares_;
  struct XKeyed {
    float x;
    Ref<SoldierBase> s;
  };
  std::vector<XKeyed> sortKeys_;  // SortBaseSoldiersX's buffer, reused
  bool runEnded_ = false;
  bool spawnedThisFrame_ = false;  // a gate's frame is busy enough without building spares
  bool spawnRun_ = false;          // inside SpawnSoldier's placing
  bool sortedInRun_ = false;       // ... and baseSoldiers is pruned and sorted by x since its first newcomer
};

}  // namespace cf
